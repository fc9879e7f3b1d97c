/*
 * Holds sections of key=value text in memory and shares their file with other processes. Changing
 * methods edit sections_ and also append a Change to changes_. save() does not write sections_
 * out: it rereads the file under a folder lock, replays changes_ over that text in a second
 * IniFile, writes the result and takes over its sections. Keys that others wrote since load() thus
 * survive unless a change here touches them. set_file() has to come first; without a path load()
 * and save() return false.
 */
#include "tecore/settings/ini_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "platform/folder_lock.h"
#include "settings/ini_syntax.h"
#include "tecore/platform/atomic_file.h"

namespace TeCore {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The casts keep bytes above 127 from reaching tolower as negative numbers, which is undefined.
// Giving both ends makes texts of different length unequal, so "on" does not match "one".
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Reads the leading number and ignores what follows: "12px" gives 12, "+5" gives 5. Text without a
// number, or with one that does not fit a long, gives 0; so does "+-5", whose '+' is kept so that
// from_chars refuses it.
long parse_int(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // from_chars takes a '-' but not a '+'.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  return error == std::errc() ? value : 0;
}

// The file's text; empty for a file that does not exist, nullopt for one
// that cannot be read (writing over it would lose what it holds).
std::optional<std::string> read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::error_code error;
    return std::filesystem::exists(file, error) || error ? std::nullopt : std::optional<std::string>("");
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

}  // namespace

void IniFile::set_file(std::filesystem::path file) { file_ = std::move(file); }

bool IniFile::load() {
  clear();
  const std::optional<std::string> text = file_.empty() ? std::nullopt : read_text(file_);
  if (text) from_text(*text);
  changes_.clear();
  // read_text() gives empty text for a missing file, so existence is asked separately: a missing
  // file leaves no sections and returns false.
  return text && std::filesystem::exists(file_);
}

bool IniFile::save() {
  if (file_.empty()) return false;
  // The lock comes before the read: another copy saving between our read and our write would
  // otherwise lose its keys.
  const Platform::FolderLock lock(file_.parent_path());
  if (!lock.held()) return false;
  const std::optional<std::string> text = read_text(file_);
  // A failed save() leaves changes_ as it is, so a later one can replay them.
  if (!text) return false;
  IniFile merged;
  merged.from_text(*text);
  // Order counts: a set followed by a removal of the same key leaves it gone, the reverse leaves
  // it set. merged records the changes too, but that list is dropped with it.
  for (const Change& change : changes_) merged.apply(change);
  if (!Platform::write_file_atomically(file_, merged.to_text())) return false;
  sections_ = std::move(merged.sections_);
  changes_.clear();
  return true;
}

void IniFile::apply(const Change& change) {
  switch (change.kind) {
    case Change::Kind::set:
      set_string(change.section, change.key, change.value);
      return;
    case Change::Kind::remove_key:
      remove_key(change.section, change.key);
      return;
    case Change::Kind::replace_value:
      // has_value tells a removal from a replacement by empty text, since both store "" in value.
      // During save() `expected` is compared with the file's present value, so one that another
      // process has changed meanwhile stays.
      replace_value(change.section, change.key, change.expected,
                    change.has_value ? std::optional<std::string_view>(change.value) : std::nullopt);
      return;
    case Change::Kind::add_section:
      add_section(change.section);
      return;
    case Change::Kind::remove_section:
      remove_section(change.section);
      return;
    case Change::Kind::clear:
      clear();
      return;
  }
}

// Recorded like other changes, so unless load() follows, the next save() also drops what other
// processes put in the file.
void IniFile::clear() {
  sections_.clear();
  changes_.push_back(Change{Change::Kind::clear, {}, {}, {}});
}

// Comments and bad lines have no place in sections_, so a saved file no longer holds them. Section
// A with k=v followed by an empty B gives "[A]\nk=v\n\n[B]\n".
std::string IniFile::to_text() const {
  std::string out;
  for (const Section& section : sections_) {
    // Keys outside any section are written under "[]", which reads back the same.
    if (!out.empty()) out.push_back('\n');
    out += "[" + IniSyntax::escape(section.name, IniSyntax::Role::section) + "]\n";
    for (const Entry& entry : section.entries) {
      out += IniSyntax::escape(entry.key, IniSyntax::Role::key) + "=" +
             IniSyntax::escape(entry.value, IniSyntax::Role::value) + "\n";
    }
  }
  return out;
}

void IniFile::from_text(std::string_view text) {
  clear();
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::string section;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    const IniSyntax::Line line = IniSyntax::parse_line(text.substr(0, end));
    // The last line may lack its '\n'. For "a=1\nb=2" the first pass drops 4 bytes; then find()
    // gives npos, end becomes 3 and the remaining 3 bytes go.
    text.remove_prefix(std::min(end + 1, text.size()));
    switch (line.kind) {
      case IniSyntax::Line::Kind::section:
        section = line.name;
        // Added at the header, so a section without keys survives a save. A repeated header
        // continues the first section of that name, and a repeated key keeps its last value.
        add_section(section);
        break;
      case IniSyntax::Line::Kind::entry:
        set_string(section, line.name, line.value);
        break;
      case IniSyntax::Line::Kind::blank:
      case IniSyntax::Line::Kind::bad:
        break;
    }
  }
}

const IniFile::Section* IniFile::find(std::string_view section) const {
  const auto it = std::find_if(sections_.begin(), sections_.end(),
                               [&](const Section& candidate) { return candidate.name == section; });
  return it == sections_.end() ? nullptr : &*it;
}

IniFile::Section* IniFile::find(std::string_view section) {
  // as_const picks the const overload; without it this would call itself without end.
  return const_cast<Section*>(std::as_const(*this).find(section));
}

IniFile::Section& IniFile::obtain(std::string_view section) {
  if (Section* found = find(section)) return *found;
  return sections_.emplace_back(Section{std::string(section), {}});
}

std::vector<IniFile::Entry>::const_iterator IniFile::find(const Section& section, std::string_view key) {
  return std::find_if(section.entries.begin(), section.entries.end(),
                      [&](const Entry& entry) { return entry.key == key; });
}

std::vector<IniFile::Entry>::iterator IniFile::find(Section& section, std::string_view key) {
  return std::find_if(section.entries.begin(), section.entries.end(),
                      [&](const Entry& entry) { return entry.key == key; });
}

void IniFile::add_section(std::string_view section) {
  obtain(section);
  changes_.push_back(Change{Change::Kind::add_section, std::string(section), {}, {}});
}

bool IniFile::has_section(std::string_view section) const { return find(section) != nullptr; }

bool IniFile::remove_section(std::string_view section) {
  // Recorded even when missing here: another process may have written it.
  changes_.push_back(Change{Change::Kind::remove_section, std::string(section), {}, {}});
  const Section* found = find(section);
  if (!found) return false;
  sections_.erase(sections_.begin() + (found - sections_.data()));
  return true;
}

size_t IniFile::key_count(std::string_view section) const {
  const Section* found = find(section);
  return found ? found->entries.size() : 0;
}

std::string IniFile::key_at(std::string_view section, size_t index) const {
  const Section* found = find(section);
  if (!found || index >= found->entries.size()) return {};
  return found->entries[index].key;
}

bool IniFile::exists(std::string_view section, std::string_view key) const {
  const Section* found = find(section);
  return found && find(*found, key) != found->entries.end();
}

bool IniFile::remove_key(std::string_view section, std::string_view key) {
  // Recorded before the lookup: the result speaks for memory alone, while save() also removes a
  // key that just the file holds.
  changes_.push_back(Change{Change::Kind::remove_key, std::string(section), std::string(key), {}});
  Section* found = find(section);
  if (!found) return false;
  const auto it = find(*found, key);
  if (it == found->entries.end()) return false;
  found->entries.erase(it);
  return true;
}

// Changes the value only while it is still `expected`. That is tested here against memory, for the
// result, and again in save() against the file.
bool IniFile::replace_value(std::string_view section, std::string_view key, std::string_view expected,
                            std::optional<std::string_view> value) {
  changes_.push_back(Change{Change::Kind::replace_value, std::string(section), std::string(key),
                            std::string(value.value_or("")), std::string(expected), value.has_value()});
  Section* found = find(section);
  if (!found) return false;
  const auto it = find(*found, key);
  if (it == found->entries.end() || it->value != expected) return false;
  if (value)
    it->value = std::string(*value);
  else
    found->entries.erase(it);
  return true;
}

std::string IniFile::get_string(std::string_view section, std::string_view key) const {
  const Section* found = find(section);
  if (!found) return {};
  const auto it = find(*found, key);
  return it == found->entries.end() ? std::string() : it->value;
}

void IniFile::set_string(std::string_view section, std::string_view key, std::string_view value) {
  // Recorded even when the value stays the same, so save() puts it over whatever another process
  // wrote for this key.
  changes_.push_back(Change{Change::Kind::set, std::string(section), std::string(key), std::string(value)});
  Section& target = obtain(section);
  const auto it = find(target, key);
  if (it == target.entries.end())
    target.entries.push_back(Entry{std::string(key), std::string(value)});
  else
    it->value = std::string(value);
}

bool IniFile::get_bool(std::string_view section, std::string_view key) const {
  const std::string value = get_string(section, key);
  for (std::string_view yes : {"true", "yes", "on", "1"}) {
    if (equals_ignoring_case(value, yes)) return true;
  }
  return false;
}

void IniFile::set_bool(std::string_view section, std::string_view key, bool value) {
  set_string(section, key, value ? "true" : "false");
}

long IniFile::get_int(std::string_view section, std::string_view key) const {
  return parse_int(get_string(section, key));
}

void IniFile::set_int(std::string_view section, std::string_view key, long value) {
  set_string(section, key, std::to_string(value));
}

}  // namespace TeCore
