// The bash and zsh completions of both programs, loaded in a real shell:
// every option the program's --help names is offered, and the values of
// an option are the fixed set, the files or the folders it takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

#include "support/program_run.h"
#include "support/scratch_directory.h"

namespace mus {
namespace {

using test_support::BuiltProgram;
using test_support::ProgramResult;
using test_support::RunProgram;
using test_support::ScratchDirectory;

const std::string kCompletions = MUS_COMPLETIONS_DIR;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The options --help names: in the usage lines, and in the first column of
// the lines that describe an option ("  -o, --output FILE   the ...").
std::set<std::string> HelpOptions(const std::string& program) {
  ProgramResult help = RunProgram({BuiltProgram(program), "--help"});
  EXPECT_EQ(help.status, 0);
  const std::regex option(R"((^|[\s\[|,])(--?[a-z][-a-z]*))");
  std::set<std::string> options;
  for (const std::string& line : Lines(help.out)) {
    const size_t text = line.find_first_not_of(' ');
    std::string column;
    if (line.starts_with("usage:") || line.starts_with("       " + program)) {
      column = line;
    } else if (text != std::string::npos && text > 0 && line[text] == '-') {
      column = line.substr(0, line.find("  ", text));
    }
    for (std::sregex_iterator i(column.begin(), column.end(), option), end; i != end; ++i) {
      options.insert((*i)[2]);
    }
  }
  return options;
}

// What bash's completion of `program` offers for `words`, the last being
// the one under the cursor, run in `directory`: one offer a line, sorted.
std::vector<std::string> BashOffers(const std::string& program,
                                    const std::vector<std::string>& words,
                                    const std::string& directory) {
  std::string script =
      "cd \"$1\" && source \"$2\" && shift 2 && COMP_WORDS=(\"$@\") &&"
      " COMP_CWORD=$(($# - 1)) && _" +
      program + " && printf '%s\\n' \"${COMPREPLY[@]}\"";
  std::vector<std::string> argv = {
      "/bin/bash", "--norc", "--noprofile", "-c",
      script,      "bash",   directory,     kCompletions + "/" + program + ".bash"};
  argv.insert(argv.end(), words.begin(), words.end());
  ProgramResult run = RunProgram(argv);
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> offers = Lines(run.out);
  offers.erase(std::remove(offers.begin(), offers.end(), ""), offers.end());
  std::sort(offers.begin(), offers.end());
  return offers;
}

// The option names in the option descriptions that the zsh completion of
// `program` hands to _arguments (replaced by one that prints them).
std::set<std::string> ZshOptions(const std::string& program) {
  ProgramResult run =
      RunProgram({"/usr/bin/zsh", "-f", "-c",
                  "_arguments() { printf '%s\\n' \"$@\" }; words=(" + program + "); source \"$1\"",
                  "zsh", kCompletions + "/_" + program});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::regex described(R"(^(\([^)]*\))?\*?(--?[a-zA-Z][-a-zA-Z]*))");
  std::set<std::string> options;
  for (const std::string& line : Lines(run.out)) {
    std::smatch match;
    if (std::regex_search(line, match, described)) options.insert(match[2]);
  }
  return options;
}

std::vector<std::string> Missing(const std::set<std::string>& wanted,
                                 const std::set<std::string>& offered) {
  std::vector<std::string> missing;
  std::set_difference(wanted.begin(), wanted.end(), offered.begin(), offered.end(),
                      std::back_inserter(missing));
  return missing;
}

TEST(CompletionTest, EveryOptionOfTheHelpIsOffered) {
  ScratchDirectory dir;
  for (const std::string program : {"mus", "t2mf"}) {
    const std::set<std::string> help = HelpOptions(program);
    ASSERT_TRUE(help.contains("--help") && help.contains("--roll")) << program;
    const std::vector<std::string> bash = BashOffers(program, {program, "-"}, dir.path());
    EXPECT_EQ(Missing(help, {bash.begin(), bash.end()}), std::vector<std::string>())
        << program << " in bash";
    EXPECT_EQ(Missing(help, ZshOptions(program)), std::vector<std::string>())
        << program << " in zsh";
  }
}

TEST(CompletionTest, ValuesAreTheFixedSetTheFilesOrTheFolders) {
  ScratchDirectory dir;
  dir.MakeDirectory("rolls");
  dir.WriteFile("tune.mus", "");
  dir.WriteFile("GM.sf2", "");
  using Offers = std::vector<std::string>;
  const Offers everything = {"GM.sf2", "rolls", "tune.mus"};
  const struct Case {
    std::vector<std::string> words;
    Offers offers;
  } cases[] = {
      {{"mus", "--tr"}, {"--transcript"}},
      {{"mus", "-c", "1"}, {"1", "10", "11", "12", "13", "14", "15", "16"}},
      {{"mus", "--channel", "=", "9"}, {"9"}},  // --channel=9, as bash splits it
      {{"mus", "-s", "-1"}, {"-1", "-10"}},
      {{"mus", "--audio-type", ""}, {"flac", "mp3", "ogg", "opus", "wav"}},
      {{"mus", "-t", ""}, {}},
      {{"mus", ""}, everything},
      {{"mus", "-d", ""}, {"rolls"}},
      {{"mus", "--roll", ""}, everything},  // a file of the one piece
      {{"mus", "--each", "-q", "--roll", ""}, {"rolls"}},
      {{"mus", "--", "-"}, {}},  // after "--" a score, not an option
      {{"mus", "--soundfont", "G"}, {"GM.sf2"}},
      {{"t2mf", "--"},
       {"--audio", "--audio-type", "--gain", "--help", "--play", "--roll", "--soundfont",
        "--version", "--wav"}},
      {{"t2mf", "--audio-type", "o"}, {"ogg", "opus"}},
      {{"t2mf", "tune.mus", "t"}, {"tune.mus"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BashOffers(c.words.front(), c.words, dir.path()), c.offers)
        << c.words[c.words.size() - 2] << " " << c.words.back();
  }
}

}  // namespace
}  // namespace mus
