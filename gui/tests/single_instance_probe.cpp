// A program that starts the way tegui does as far as one instance goes:
// the first copy says "ready", then "shown" when a later copy asks, and
// ends; a later copy asks and ends with 0, or prints why and ends with 1
// when the holder of the lock does not answer.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/single_instance.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  TeGui::single_instance instance(argv[1], argv[2]);
  if (!instance.acquire()) {
    if (instance.ask_running_copy_to_show()) return 0;
    std::printf("tegui: %s\n", instance.error().c_str());
    return 1;
  }
  if (!instance.listen([] {
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        _exit(0);
      }))
    return 4;
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::seconds(20));
  return 3;
}
