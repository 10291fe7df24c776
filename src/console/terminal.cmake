# Raw mode, the line editor and the key wait: the console's terminal side.
add_library(mus_terminal terminal.cpp line_editor.cpp terminal_answers.cpp)
target_link_libraries(mus_terminal PUBLIC mus_console)

# The editor's output is checked on the screen emulator of the shared test
# support, which the pty tests use too.
mus_add_test(line_editor_test
  SOURCES line_editor_test.cpp
  LIBS mus_terminal mus_test_support)
