// The help file's topics as plain text.
#include "presenter/HelpTopics.h"

#include <cctype>

namespace {

struct TTag {
    std::string Name;  // lower case, "/" first for a closing tag
    size_t End = 0;    // just past the ">"
};

// at is the "<"; the name is the letters and digits after it, lowered, with one leading "/"
// allowed, and stops at a blank or attribute. "<LI class=x>" gives "li", and a tag without ">"
// runs to the end of html.
TTag ReadTag(std::string_view html, size_t at) {
    TTag tag;
    size_t end = html.find('>', at);
    tag.End = end == std::string_view::npos ? html.size() : end + 1;
    for (size_t i = at + 1; i < tag.End - 1; ++i) {
        char c = html[i];
        if (std::isalnum(static_cast<unsigned char>(c)) || (c == '/' && tag.Name.empty())) {
            tag.Name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            break;
        }
    }
    return tag;
}

// Only these five names are decoded; any other comes back as written, "&name;", so unknown
// entities stay visible in the text.
std::string Entity(std::string_view name) {
    if (name == "lt") return "<";
    if (name == "gt") return ">";
    if (name == "amp") return "&";
    if (name == "quot") return "\"";
    if (name == "nbsp") return " ";
    return "&" + std::string(name) + ";";
}

// Builds a topic's text: blanks in running text collapse as HTML's do, except inside <pre>.
class TTextBuilder {
  public:
    // Block tags leave a blank line, line tags a line break, and any other tag (b, a, span, ...)
    // adds nothing to the text.
    void Tag(const std::string& name) {
        if (name == "pre") Preformatted = true;
        if (name == "/pre") Preformatted = false;
        if (name == "p" || name == "/p" || name == "pre" || name == "/pre" || name == "ol" ||
            name == "ul" || name == "dl" || name == "/ol" || name == "/ul" || name == "/dl") {
            Paragraph();
        } else if (name == "br" || name == "/li" || name == "/dt" || name == "/dd") {
            LineBreak();
        } else if (name == "li") {
            LineBreak();
            // Items of an <ol> are numbered from 1, since "ol" resets Item after its Paragraph
            // below; items in a <ul> or outside any list get "・".
            Text += Numbered ? std::to_string(++Item) + ". " : "・";
        } else if (name == "dd") {
            LineBreak();
            Text += "　　";
        }
        if (name == "ol") {
            Numbered = true;
            Item = 0;
        }
        if (name == "ul") Numbered = false;
    }
    void Character(std::string_view bytes) {
        // Outside <pre> a single whitespace byte becomes at most one space, and none at the start
        // of the text or of a line; inside <pre> it is kept as it stands.
        if (!Preformatted && bytes.size() == 1 &&
            std::isspace(static_cast<unsigned char>(bytes[0]))) {
            if (!Text.empty() && Text.back() != ' ' && Text.back() != '\n') Text += ' ';
            return;
        }
        Text += bytes;
    }
    // Drops blank lines and spaces at both ends; a topic holding only blanks gives an empty text.
    std::string Finished() {
        while (!Text.empty() && (Text.back() == '\n' || Text.back() == ' ')) Text.pop_back();
        size_t first = Text.find_first_not_of("\n ");
        return first == std::string::npos ? std::string() : Text.substr(first);
    }

  private:
    void TrimLineEnd() {
        while (!Text.empty() && Text.back() == ' ') Text.pop_back();
    }
    void LineBreak() {
        TrimLineEnd();
        if (!Text.empty() && Text.back() != '\n') Text += '\n';
    }
    void Paragraph() {
        LineBreak();
        // LineBreak has already ended the line, so only one more "\n" is added, and none when a
        // blank line is already there: "</p><p>" leaves one blank line, not two.
        if (Text.size() >= 2 && Text.compare(Text.size() - 2, 2, "\n\n") == 0) return;
        if (!Text.empty()) Text += '\n';
    }
    std::string Text;
    bool Preformatted = false;
    bool Numbered = false;
    int Item = 0;
};

}  // namespace

// Text before the first <h2> is skipped, tags inside a heading are ignored, and each topic's text
// runs until the next <h2> or the end of html.
std::vector<THelpTopic> HelpTopicsFromHtml(std::string_view html) {
    std::vector<THelpTopic> topics;
    TTextBuilder text;
    std::string title;
    bool inTitle = false;
    bool inTopic = false;
    // The text goes to the last topic pushed, only once a heading has been closed; the builder is
    // then started afresh, so list numbering and <pre> never carry over to the next topic.
    auto finishTopic = [&] {
        if (inTopic) topics.back().Text = text.Finished();
        text = TTextBuilder();
    };
    for (size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            TTag tag = ReadTag(html, i);
            i = tag.End;
            if (tag.Name == "h2") {
                finishTopic();
                inTitle = true;
                title.clear();
            } else if (tag.Name == "/h2" && inTitle) {
                inTitle = false;
                inTopic = true;
                topics.push_back(THelpTopic{title, {}});
            } else if (inTopic && !inTitle) {
                text.Tag(tag.Name);
            }
            continue;
        }
        std::string piece(1, html[i]);
        size_t next = i + 1;
        if (html[i] == '&') {
            size_t semicolon = html.find(';', i);
            // An entity name may have up to 7 characters ("&" and ";" at most 8 apart); otherwise
            // the "&" is kept as a plain character and the scan goes on after it.
            if (semicolon != std::string_view::npos && semicolon - i <= 8) {
                piece = Entity(html.substr(i + 1, semicolon - i - 1));
                next = semicolon + 1;
            }
        }
        if (inTitle) {
            // A line break inside a heading becomes a space, so a heading wrapped over two lines
            // reads as one.
            title += piece == "\n" ? " " : piece;
        } else if (inTopic) {
            // Bytes go in one at a time, so the bytes of a multibyte UTF-8 character pass through
            // unchanged; only a lone ASCII whitespace byte is collapsed.
            text.Character(piece);
        }
        i = next;
    }
    finishTopic();
    return topics;
}
