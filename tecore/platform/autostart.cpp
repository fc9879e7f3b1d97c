/*
 * Turns automatic start on and off through a desktop entry in the user's autostart folder.
 * set_auto_start writes or removes the entry; is_auto_start reads it back and says yes only when
 * its Exec command is the running program, so an entry that names a copy at another path counts as
 * off. Both get the program's path from running_program_path.
 */
#include "tecore/platform/autostart.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/desktop_entry.h"
#include "tecore/platform/app_data.h"
#include "tecore/platform/atomic_file.h"

namespace TeCore::Platform {
namespace {

std::optional<std::string> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

std::string entry_text(const std::string& program) {
  return "[Desktop Entry]\nType=Application\nName=Tevaro Relay\nExec=" + DesktopEntry::exec_value(program) +
         "\nTerminal=false\n";
}

}  // namespace

std::filesystem::path autostart_entry_path() { return config_home() / "autostart" / "tevaro-relay.desktop"; }

std::string running_program_path() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return {};
    // readlink cuts a long path without saying so, so a result that fills the buffer may be
    // incomplete: 256 bytes of 256 means trying again with 512.
    if (static_cast<size_t>(length) < path.size()) {
      path.resize(static_cast<size_t>(length));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

bool is_auto_start() {
  const std::optional<std::string> text = read_file(autostart_entry_path());
  if (!text) return false;
  // The autostart rules treat a hidden entry as deleted.
  if (DesktopEntry::value_of(*text, "Hidden") == "true") return false;
  const std::optional<std::string> exec = DesktopEntry::value_of(*text, "Exec");
  if (!exec) return false;
  const auto arguments = DesktopEntry::exec_arguments(*exec);
  const std::string program = running_program_path();
  // The command must be the path alone; one extra argument makes the entry count as off.
  return arguments && arguments->size() == 1 && !program.empty() && arguments->front() == program;
}

void set_auto_start(bool on) {
  const std::filesystem::path entry = autostart_entry_path();
  std::error_code ignored;
  if (!on) {
    std::filesystem::remove(entry, ignored);
    return;
  }
  const std::string program = running_program_path();
  // Without a path there is nothing to put into Exec, so an existing entry is left as it is.
  if (program.empty()) return;
  std::filesystem::create_directories(entry.parent_path(), ignored);
  if (ignored) return;
  write_file_atomically(entry, entry_text(program), 0644);
}

}  // namespace TeCore::Platform
