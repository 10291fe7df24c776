# Writes OUTPUT, a C++ file that defines pages::assets::NAME as the text of
# each FILE of ASSETS (NAME=FILE|NAME=FILE|...). Run with cmake -P.
set(text "// Made by embed_assets.cmake from src/pages/assets; do not edit.\n")
string(APPEND text "#include \"pages/page_assets.h\"\n\nnamespace pages::assets {\n")
string(REPLACE "|" ";" assets "${ASSETS}")
foreach(asset IN LISTS assets)
  string(REPLACE "=" ";" parts "${asset}")
  list(GET parts 0 name)
  list(GET parts 1 file)
  file(READ "${file}" content)
  string(APPEND text "\nconst std::string_view ${name} = R\"mus_asset(${content})mus_asset\";\n")
endforeach()
string(APPEND text "\n}  // namespace pages::assets\n")
file(WRITE "${OUTPUT}" "${text}")
