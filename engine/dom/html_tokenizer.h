#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/dom/attribute.h"

namespace engine::dom {

struct HtmlToken {
  enum class Kind { start_tag, end_tag, text, eof };
  Kind kind = Kind::eof;
  std::string name;  // lower case
  std::vector<Attribute> attributes;
  bool self_closing = false;
  std::string text;  // entities decoded
};

// The tokenizer of the engine's dialect. Standard HTML tokenizers reject or
// rewrite its `#id` and `.class` shorthand, so this one is our own: an
// explicit state machine per tag, lenient everywhere (a '<' that starts no
// tag is text, a tag cut off by the end of input still counts, comments and
// doctypes are dropped).
class HtmlTokenizer {
 public:
  explicit HtmlTokenizer(std::string_view input) : input_(input) {}
  HtmlToken next();

 private:
  enum class TagState {
    tag_name,
    before_attribute_name,
    attribute_name,
    shorthand,
    after_attribute_name,
    before_attribute_value,
    value_double_quoted,
    value_single_quoted,
    value_unquoted,
    self_closing,
    done,
  };

  HtmlToken read_text();
  HtmlToken read_raw_text();
  HtmlToken read_tag(bool end_tag);
  void skip_markup_declaration();
  bool tag_starts_at(std::size_t pos) const;
  void finish_attribute(HtmlToken& token);
  void finish_shorthand(HtmlToken& token);

  std::string_view input_;
  std::size_t pos_ = 0;
  std::string raw_end_;  // "style" while inside <style>: raw text up to </style>
  bool raw_decode_ = false;
  // Where each attribute name of the tag under construction sits, so that
  // duplicates are found without a scan per attribute.
  std::unordered_map<std::string, std::size_t> attribute_index_;
  // The attribute under construction.
  Attribute attribute_;
  char shorthand_kind_ = 0;
  // Where the class attribute that `.name` made sits; a written class merges into it once.
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t shorthand_class_at_ = kNone;
  bool attribute_open_ = false;
};

}  // namespace engine::dom
