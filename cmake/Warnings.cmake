# Project-wide warning flags; CI turns them into errors.
add_compile_options(-Wall -Wextra)
if(KILVO_WERROR)
  add_compile_options(-Werror)
endif()
