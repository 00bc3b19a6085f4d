// Writes a large deterministic file of Japanese prose in CP932 for the search benchmark:
//   make_prose FILE MEGABYTES
// Lines of one to four sentences built from word lists: kanji compounds, hiragana particles and
// endings, katakana and half-width katakana words, ASCII words, years and numbers, CR LF line
// ends and a few empty lines. A few markers have fixed frequencies, so that the benchmark's
// patterns find a known share of lines: "Sherlock" (rare, ASCII), "北海道" (rare, Japanese),
// "です" (in about a third of the lines), "ファイルを作成" and friends, "[0-9]+年".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Cp932.h"

namespace {

const char* const Subjects[] = {
    "私",     "彼",       "会社",   "先生",       "学生",     "市役所", "研究所",   "担当者",
    "管理者", "利用者",   "委員会", "図書館",     "新聞社",   "部長",   "店長",     "子供たち",
    "友人",   "システム", "サーバ", "プログラム", "ﾃﾞｰﾀﾍﾞｰｽ", "ﾕｰｻﾞｰ",  "山田さん", "佐藤さん",
};
const char* const Objects[] = {
    "資料",         "報告書",     "会議",         "予定",         "計画",   "手紙",
    "写真",         "地図",       "番組",         "記事",         "料理",   "音楽",
    "映画",         "天気",       "電車",         "駅前の店",     "データ", "メール",
    "ｿﾌﾄｳｪｱ",       "ﾊﾟｿｺﾝ",      "ネットワーク", "バックアップ", "設定",   "ログ",
    "ホームページ", "キーボード", "ｶﾒﾗ",          "新しい机",     "古い本", "大きな箱",
    "日本語の文章",
};
const char* const Verbs[] = {
    "読みました", "書きました", "送りました", "確認しました", "見ました",       "使います",
    "調べます",   "準備します", "片付けた",   "持ってきた",   "忘れていた",     "探している",
    "買いました", "作りました", "直しました", "届けました",   "話し合いました", "待っています",
};
const char* const Places[] = {
    "東京", "大阪", "名古屋", "京都", "横浜", "神戸", "福岡", "仙台", "札幌", "広島",
    "奈良", "金沢", "静岡",   "岡山", "熊本", "長野", "新潟", "千葉", "埼玉", "沖縄",
};
const char* const Ascii[] = {
    "Linux",       "Windows", "README.txt",
    "OK",          "PC",      "USB",
    "version 2.3", "e-mail",  "http://www.example.jp/",
    "C++",         "Java",    "CSV",
    "ID",          "No.5",    "PDF",
    "Wi-Fi",
};
const char* const Endings[] = {"。",   "。",   "です。", "でした。", "です。",
                               "ね。", "よ。", "！",     "？",       "ですか？"};
const char* const Connectors[] = {"が", "は", "も", "と", "の"};
const char* const Adverbs[] = {"昨日", "今日", "明日",   "毎朝",     "先週",
                               "来月", "午後", "すぐに", "ゆっくり", "時々"};
const char* const FileWords[] = {"ファイル", "ディレクトリ", "フォルダ", "ﾌｧｲﾙ"};
const char* const FileVerbs[] = {"作成", "削除", "移動", "保存"};

template <size_t N>
const char* Pick(const char* const (&words)[N], uint32_t r) {
    return words[r % N];
}

class Generator {
  public:
    std::string Line() {
        std::string line;
        if (Next() % 40 == 0) return line;  // an empty line now and then
        int sentences = 1 + static_cast<int>(Next() % 4);
        for (int i = 0; i < sentences; ++i) line += Sentence();
        if (Next() % 20000 == 0) line += "Sherlock";
        return line;
    }

  private:
    uint32_t Next() {
        Seed = Seed * 1103515245u + 12345u;
        return (Seed >> 8) & 0xFFFFFF;
    }

    std::string Sentence() {
        std::string s;
        uint32_t kind = Next() % 16;
        if (Next() % 3 == 0) s += std::string(Pick(Adverbs, Next())) + "、";
        if (kind == 0) {
            s += std::to_string(1900 + Next() % 130) + "年" + std::to_string(1 + Next() % 12) +
                 "月に";
        } else if (kind == 1) {
            s += std::string(Pick(FileWords, Next())) + "を" + Pick(FileVerbs, Next()) + "して";
        } else if (kind == 2) {
            s += std::string(Pick(Ascii, Next())) + " ";
        } else if (kind == 3) {
            s += std::string(Pick(Places, Next())) + "で";
        } else if (kind == 4 && Next() % 50 == 0) {
            s += "北海道で";
        } else if (kind == 5) {
            s += std::to_string(Next() % 1000) + "人の";
        }
        s += std::string(Pick(Subjects, Next())) + Pick(Connectors, Next() % 2) +
             Pick(Objects, Next());
        s += Next() % 2 ? "を" : "に";
        s += Pick(Verbs, Next());
        s += Next() % 2 ? "。" : Pick(Endings, Next());
        return s;
    }

    uint32_t Seed = 20240613;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_prose FILE MEGABYTES\n");
        return 2;
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    const uint64_t target = std::strtoull(argv[2], nullptr, 10) * 1000 * 1000;
    uint64_t written = 0;
    Generator generator;
    std::string chunk;
    while (written < target) {
        chunk.clear();
        for (int i = 0; i < 1000; ++i) chunk += generator.Line() + "\r\n";
        std::string bytes = Utf8ToCp932(chunk);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        written += bytes.size();
    }
    return std::fclose(out) == 0 ? 0 : 2;
}
