// The desktop program. The windows and the start-up sequence arrive with the
// GTK host; for now the program registers its behaviors and checks that its
// first page loads from the built-in resources.
#include "app/behavior_registration.h"
#include "app/program_resources.h"
#include "engine/loop/clock.h"
#include "engine/loop/headless_loop.h"
#include "engine/page/page_view.h"
#include "views/page_ids.h"

int main() {
  auto behaviors = TeGui::register_behaviors();
  auto runtime = TeGui::runtime_behaviors();
  engine::loop::SteadyClock clock;
  engine::loop::HeadlessLoop loop(clock);
  engine::page::PageView view(loop, TeGui::program_resources());
  return view.load_page(TeGui::PAGE_SIGN_IN) ? 0 : 1;
}
