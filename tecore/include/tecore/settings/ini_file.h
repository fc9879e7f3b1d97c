#pragma once
// The INI file behind the settings and history files.
//
// Our own, because the Debian INI readers either throw on a duplicate key,
// cannot write, or cut values at " ;", and these files must keep any text of
// keys and values byte for byte.
//
// Syntax (UTF-8, one entry per line):
//   [section name]
//   key=value
// Lines starting with '#' or ';' are comments. A backslash escapes what the
// syntax needs: "\\", "\n", "\r", "\t", "\0", "\s" (a blank at either end of a
// text), and "\=", "\[", "\]", "\#", "\;" where those would be read as syntax.
// Blanks around the '=' and at the ends of a line are not part of the data.
// The reader skips lines it cannot read; a key that appears twice keeps its
// first position and its last value.
//
// Two copies of the program may share a file, so save() never writes this
// image over the file: it takes a lock on the folder, reads the file again and
// replays only the changes made here since the last load() or save().

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TeCore {

class IniFile {
 public:
  // Binds the configuration to a file for load() and save(); the content is kept.
  void set_file(std::filesystem::path file);
  const std::filesystem::path& file() const { return file_; }

  // Replaces the content with the bound file's. A missing or unreadable file
  // gives an empty configuration and false.
  bool load();
  // Under the folder's lock: reads the bound file again, applies the changes
  // made since the last load() or save() to it, writes the result through a
  // temporary file and a rename, and takes it as the new content (so keys
  // another process wrote meanwhile show here too). False when nothing is
  // bound, the file cannot be read or
  // the write fails (a folder that does not exist, for example); the changes
  // are then kept for the next save().
  bool save();
  // True when something was written here since the last load() or successful save().
  bool modified() const { return !changes_.empty(); }
  void clear();

  std::string to_text() const;
  void from_text(std::string_view text);

  // Creates the section, empty, when it does not exist. Every writer below
  // creates its section the same way.
  void add_section(std::string_view section);
  bool has_section(std::string_view section) const;
  // Removes the section and its keys; false when it did not exist.
  bool remove_section(std::string_view section);

  // Keys of a section in the order they were first written; a removed and
  // rewritten key goes to the end. A missing section has no keys.
  size_t key_count(std::string_view section) const;
  // The key at `index`, or empty when out of range.
  std::string key_at(std::string_view section, size_t index) const;
  bool exists(std::string_view section, std::string_view key) const;
  bool remove_key(std::string_view section, std::string_view key);
  // Replaces the key's value by `value`, or removes the key without one,
  // only while it holds `expected`; save() replays it the same way on
  // the file's content, so what another process wrote there meanwhile stays.
  // False when the key did not hold `expected` here.
  bool replace_value(std::string_view section, std::string_view key, std::string_view expected,
                     std::optional<std::string_view> value);

  // Missing keys read as empty, false and 0.
  std::string get_string(std::string_view section, std::string_view key) const;
  void set_string(std::string_view section, std::string_view key, std::string_view value);
  // "true", "yes", "on" and "1" (any case) read as true; written as "true" or "false".
  bool get_bool(std::string_view section, std::string_view key) const;
  void set_bool(std::string_view section, std::string_view key, bool value);
  // Decimal with an optional sign; text after the digits is ignored, and a
  // value without digits or out of range reads as 0.
  long get_int(std::string_view section, std::string_view key) const;
  void set_int(std::string_view section, std::string_view key, long value);

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  // One writer call, kept for replay on the file's current content. A value
  // written again counts even when unchanged here: the file may hold another.
  struct Change {
    enum class Kind { set, remove_key, replace_value, add_section, remove_section, clear };
    Kind kind;
    std::string section;
    std::string key;
    std::string value;
    // replace_value: what the key must hold, and whether `value` replaces it
    // (else the key is removed).
    std::string expected = {};
    bool has_value = false;
  };

  void apply(const Change& change);

  const Section* find(std::string_view section) const;
  Section* find(std::string_view section);
  Section& obtain(std::string_view section);
  static std::vector<Entry>::const_iterator find(const Section& section, std::string_view key);
  static std::vector<Entry>::iterator find(Section& section, std::string_view key);

  std::filesystem::path file_;
  std::vector<Section> sections_;
  std::vector<Change> changes_;
};

}  // namespace TeCore
