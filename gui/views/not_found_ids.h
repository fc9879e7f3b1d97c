#pragma once
// The numbers the page shown for a web page that could not be opened gives
// its links ("linkid").

namespace TeGui {

enum not_found_link_id : int { kRetryLink = 50 };

}  // namespace TeGui
