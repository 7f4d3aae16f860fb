/*
 * Reads a KeyValues text in one forward pass and collects the values that name libraries. The
 * tokenizer cuts out texts and braces; the reader pairs the texts into keys and values and keeps a
 * stack of the keys of the blocks it is inside. That stack and the pair's own key decide whether a
 * value is a library. Damage ends the pass but keeps what was collected, while an oversized or
 * unreadable file is refused before any of it is parsed.
 */
#include "locate/LibraryFoldersVdf.h"

#include <algorithm>
#include <cstdio>

#include "platform/FileReading.h"

namespace mwp {
namespace {

// kEnd and kDamaged both end the reading loop in the same way.
enum class TokenKind { kText, kOpen, kClose, kEnd, kDamaged };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string text;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Cuts the text into quoted or bare texts and braces; comments and platform
// conditions never reach the reader.
class Tokenizer {
 public:
  explicit Tokenizer(const std::string& text) : text_(text) {
    // Left in place, the mark would read as a bare key before a quoted root name; the root name
    // would become its value, and the brace after it would end the reading.
    static const std::string kByteOrderMark = "\xEF\xBB\xBF";
    if (text_.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) at_ = kByteOrderMark.size();
  }

  Token Next() {
    for (;;) {
      SkipSpaceAndComments();
      if (at_ >= text_.size()) return {TokenKind::kEnd, ""};
      const char c = text_[at_];
      if (c == '{' || c == '}') {
        ++at_;
        return {c == '{' ? TokenKind::kOpen : TokenKind::kClose, ""};
      }
      if (c == '"') return Quoted();
      Token bare = Bare();
      // A quoted text in brackets has already been returned above, so only bare ones are dropped.
      const bool condition =
          bare.text.size() >= 2 && bare.text.front() == '[' && bare.text.back() == ']';
      if (!condition) return bare;
    }
  }

 private:
  // Runs only between tokens, so two slashes inside a quoted or bare text stay part of it.
  void SkipSpaceAndComments() {
    while (at_ < text_.size()) {
      if (IsSpace(text_[at_])) {
        ++at_;
      } else if (text_.compare(at_, 2, "//") == 0) {
        const size_t end = text_.find('\n', at_);
        at_ = end == std::string::npos ? text_.size() : end + 1;
      } else {
        return;
      }
    }
  }

  Token Quoted() {
    Token token{TokenKind::kText, ""};
    for (++at_; at_ < text_.size(); ++at_) {
      const char c = text_[at_];
      if (c == '"') {
        ++at_;
        return token;
      }
      // A backslash that is the last character of the text is taken as it is, and the missing
      // quote then gives damage.
      if (c == '\\' && at_ + 1 < text_.size()) {
        const char escaped = text_[++at_];
        switch (escaped) {
          case '\\':
          case '"':
            token.text += escaped;
            break;
          case 'n':
            token.text += '\n';
            break;
          case 't':
            token.text += '\t';
            break;
          // A single backslash in "D:\Games" survives this way, and the path reads the same as
          // with a doubled one.
          default:
            token.text += '\\';
            token.text += escaped;
        }
      } else {
        token.text += c;
      }
    }
    return {TokenKind::kDamaged, ""};  // no closing quote
  }

  Token Bare() {
    const size_t start = at_;
    // Next has ruled out white space, quotes and braces at the start, so at least one character is
    // taken and Next always moves on.
    while (at_ < text_.size() && !IsSpace(text_[at_]) && text_[at_] != '"' && text_[at_] != '{' &&
           text_[at_] != '}') {
      ++at_;
    }
    return {TokenKind::kText, text_.substr(start, at_ - start)};
  }

  const std::string& text_;
  size_t at_ = 0;
};

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) {
             return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
           };
           return lower(x) == lower(y);
         });
}

bool IsNumber(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether the pair `key` `value`, inside the blocks `openKeys`, names a library.
bool NamesALibrary(const std::vector<std::string>& openKeys, const std::string& key,
                   const std::string& value) {
  if (value.empty() || openKeys.empty() || !EqualIgnoringAsciiCase(openKeys[0], "libraryfolders")) {
    return false;
  }
  // Directly below the root, "1" "D:\\SteamLibrary" counts and "TimeNextStatsReport" does not.
  if (openKeys.size() == 1) return IsNumber(key);  // the old form
  // Inside "0", "path" counts; a pair in its "apps" block has three open keys and is refused.
  return openKeys.size() == 2 && IsNumber(openKeys[1]) && EqualIgnoringAsciiCase(key, "path");
}

}  // namespace

std::vector<std::string> LibraryFoldersInText(const std::string& text) {
  std::vector<std::string> libraries;
  std::vector<std::string> openKeys;
  std::string key;
  // Tells which half of a pair the next text is: the key when false, the value when true.
  bool haveKey = false;
  Tokenizer tokenizer(text);
  // Reads until the end or the first damage; what was read before stays.
  for (;;) {
    Token token = tokenizer.Next();
    if (token.kind == TokenKind::kText) {
      if (!haveKey) {
        key = std::move(token.text);
        haveKey = true;
      } else {
        if (NamesALibrary(openKeys, key, token.text)) libraries.push_back(std::move(token.text));
        haveKey = false;
      }
    } else if (token.kind == TokenKind::kOpen && haveKey &&
               openKeys.size() < kMaxLibraryListDepth) {
      openKeys.push_back(std::move(key));
      haveKey = false;
    } else if (token.kind == TokenKind::kClose && !haveKey && !openKeys.empty()) {
      // Reached only with no key waiting, so a key without a value before the brace counts as
      // damage.
      openKeys.pop_back();
    } else {
      break;  // the end, or a brace where none belongs, or nesting past the bound
    }
  }
  return libraries;
}

std::vector<std::string> LibraryFoldersInFile(const std::string& path) {
  StdioFile file;
  if (!OpenForReading(path, file).ok()) return {};
  // One byte past the bound tells an oversized file apart.
  std::string text(kMaxLibraryListBytes + 1, '\0');
  const size_t got = std::fread(text.data(), 1, text.size(), file.get());
  // A file of exactly 1048576 bytes passes; one byte more is refused.
  if (got > kMaxLibraryListBytes || std::ferror(file.get()) != 0) return {};
  text.resize(got);
  return LibraryFoldersInText(text);
}

}  // namespace mwp
