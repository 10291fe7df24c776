# Raw mode, the line editor and the key wait: the console's terminal side.
add_library(mus_terminal terminal.cpp line_editor.cpp terminal_answers.cpp)
target_link_libraries(mus_terminal PUBLIC mus_console)

# The screen emulator the editor's output is checked on lives with the pty
# tests, which use it too.
mus_add_test(line_editor_test
  SOURCES line_editor_test.cpp
  LIBS mus_terminal mus_screen_emulator)
