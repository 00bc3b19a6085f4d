// The line reader on the streams only POSIX has: a pipe fed in pieces and reached through
// /proc/self/fd, a FIFO, standard input as "-" (a descriptor of its own, left open), and a /proc
// file whose size says nothing. Part of txtfile_test on Linux (tests/CMakeLists.txt).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <thread>

#include "grep/TxtFile.h"
#include "tests/TestSupport.h"
#include "tests/TxtFileTestSupport.h"

namespace {

// Writes the bytes to a descriptor from a thread of its own, in pieces of random size, and
// closes it: the reader sees short reads at arbitrary places, as from a pipe or a terminal.
class Feeder {
  public:
    Feeder(std::string bytes, int fd)
        : Thread([bytes = std::move(bytes), fd] {
              std::mt19937 random(7);
              for (size_t done = 0; done < bytes.size();) {
                  size_t piece = std::min<size_t>(1 + random() % 5000, bytes.size() - done);
                  ssize_t n = write(fd, bytes.data() + done, piece);
                  if (n <= 0) break;
                  done += static_cast<size_t>(n);
              }
              close(fd);
          }) {}
    ~Feeder() { Thread.join(); }

  private:
    std::thread Thread;
};

constexpr size_t Block = TTxtFile::BufferSize;

}  // namespace

// The end of the data is a read that returns nothing: a pipe fed in pieces, a FIFO and
// standard input ("-") read whole, to the same lines as the same bytes in a file, also when
// the data is a multiple of the block size or ends without a line end.
TEST_F(TxtFileTest, StreamsReadWholeLikeFiles) {
    std::mt19937 random(8);
    const std::string files[] = {RandomFile(random, 3 * Block + 500),
                                 std::string(2 * Block - 1, 'x') + "\n",
                                 "no line end\r\nat the end"};
    for (const std::string& bytes : files) {
        WriteBytes("f.txt", bytes);
        TTxtFile regular("f.txt", Cancel);
        const auto expected = AllLines(regular);
        ASSERT_FALSE(expected.empty());

        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        {
            Feeder feeder(bytes, ends[1]);
            TTxtFile piped("/proc/self/fd/" + std::to_string(ends[0]), Cancel);
            EXPECT_EQ(AllLines(piped), expected);
        }
        close(ends[0]);

        ASSERT_EQ(mkfifo("fifo", 0600), 0);
        {
            std::thread writer([&] { Feeder(bytes, open("fifo", O_WRONLY)); });
            TTxtFile fifo("fifo", Cancel);  // opening waits for the writer
            EXPECT_EQ(AllLines(fifo), expected);
            writer.join();
        }
        std::remove("fifo");

        ASSERT_EQ(pipe(ends), 0);
        int savedStdin = dup(STDIN_FILENO);
        dup2(ends[0], STDIN_FILENO);
        close(ends[0]);
        {
            Feeder feeder(bytes, ends[1]);
            TTxtFile standardInput("-", Cancel);
            EXPECT_EQ(AllLines(standardInput), expected);
        }
        EXPECT_GE(fcntl(STDIN_FILENO, F_GETFD), 0);  // left open for its owner
        dup2(savedStdin, STDIN_FILENO);
        close(savedStdin);
    }
}

// A /proc file says its size is 0: it is read to the last byte all the same.
TEST_F(TxtFileTest, ProcFilesReadToTheirEnd) {
    std::ifstream proc("/proc/filesystems");
    std::vector<std::pair<int32_t, std::string>> expected;
    for (std::string line; std::getline(proc, line);)
        expected.emplace_back(static_cast<int32_t>(expected.size() + 1), line);
    ASSERT_GT(expected.size(), 3u);
    BlockSizeScope scope(16);
    TTxtFile procFile("/proc/filesystems", Cancel);
    EXPECT_EQ(AllLines(procFile), expected);
}
