// Where forms are found: the current folder, the user's folder, the site's
// configuration, the installed ones beside the program and the site's data;
// forms by name and the list of them.
#include "shell/formsearch.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace quintaro {
namespace {

namespace fs = std::filesystem;

// A scratch tree: home/, an install prefix with bin/ and share/quintaro/,
// and a working folder the test runs in.
class formtree : public ::testing::Test {
 protected:
  // Creates only the working folder and the installed ones. The user's and the site's folders
  // appear when a test writes into them, so each test starts with those missing.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quintaro-search-XXXXXX").string();
    // mkdtemp replaces the X's in the string's own buffer, so root can be taken from pattern only
    // after the call.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    fs::create_directories(root / "work");
    fs::create_directories(root / "prefix/share/quintaro/examples");
    previous = fs::current_path();
    fs::current_path(root / "work");
  }
  void TearDown() override {
    // Leaves the tree before deleting it. Otherwise the process would stand in a removed folder
    // and the next SetUp could not read its current path.
    fs::current_path(previous);
    fs::remove_all(root);
  }

  // The site's folders: etc/xdg/quintaro and data/quintaro of the tree.
  formplaces places() const {
    // The absolute config folder is used in place of the home folder, which does not exist. The
    // relative ../share/quintaro is resolved against the program's folder prefix/bin, giving
    // prefix/share/quintaro; neither bin nor the program has to exist for that.
    return findplaces((root / "config").c_str(), "/nonexistent", root / "prefix/bin/quintaro",
                      "../share/quintaro", (root / "etc/xdg").c_str(), (root / "data").c_str());
  }
  // Writes a small valid form and creates its folders on the way. The texts are arranged to
  // mislead a careless title search: the first in the file stands on row 1, and the leftmost on
  // row 0 is blank. The title is the text on row 0 at column 5, so neither file order nor column
  // alone finds it.
  static void write(const fs::path& file, const std::string& title = "A form") {
    fs::create_directories(file.parent_path());
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be read at once.
    std::ofstream(file) << "windowsize(2,40)\n"
                        << "txtfield(1,0,10,\"  lower  \")\n"
                        << "txtfield(0,5,30,\"" << title << "\")\n"
                        << "txtfield(0,1,3,\"   \")\n"
                        << "field(\"FirstNo\",real,2,0,10)\n";
  }

  fs::path root, previous;
};

TEST(FormPlaces, TheUserFolderFollowsXdgAndTheInstalledOneTheProgram) {
  const fs::path program = "/opt/q/bin/quintaro";
  struct row {
    const char* xdg;
    const char* home;
    const char* user;  // "" for none
  };
  // An empty or relative XDG folder counts as unset and the home folder's .config is used. With no
  // home either, or an empty one, there is no user folder at all.
  const row rows[] = {
      {"/x/conf", "/home/u", "/x/conf/quintaro"},
      {nullptr, "/home/u", "/home/u/.config/quintaro"},
      {"", "/home/u", "/home/u/.config/quintaro"},
      {"relative/conf", "/home/u", "/home/u/.config/quintaro"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const auto& r : rows) {
    const formplaces p =
        findplaces(r.xdg, r.home, program, "../share/quintaro", "/nonexistent", "/nonexistent");
    EXPECT_EQ(p.user ? p.user->string() : "", r.user) << (r.xdg ? r.xdg : "(unset)");
    EXPECT_EQ(p.installed, "/opt/q/share/quintaro");
    EXPECT_EQ(p.examples, "/opt/q/share/quintaro/examples");
  }
}

TEST(FormPlaces, TheSitesFoldersFollowXdgEachSearchedOnce) {
  // A program in /usr/bin makes /usr/share/quintaro the installed folder, so that entry drops out
  // of the data folders in the rows below.
  const fs::path program = "/usr/bin/quintaro";
  using paths = std::vector<fs::path>;
  struct row {
    const char* configdirs;
    const char* datadirs;
    paths siteconfig, sitedata;
  };
  const row rows[] = {
      // Unset or empty: XDG's defaults; /usr/share/quintaro is the installed one already.
      {nullptr, nullptr, {"/etc/xdg/quintaro"}, {"/usr/local/share/quintaro"}},
      {"", "", {"/etc/xdg/quintaro"}, {"/usr/local/share/quintaro"}},
      // In order, relative entries and repeats left out, trailing slashes and
      // empty entries no matter.
      {"/site/b/:rel/x::/site/a:/site/b",
       "/d1:/usr/local/../share/:d2:/d1/",
       {"/site/b/quintaro", "/site/a/quintaro"},
       {"/d1/quintaro"}},
      // The user's folder and the installed examples are not searched twice.
      {"/home/u/.config", "/usr/share:/opt", {}, {"/opt/quintaro"}},
  };
  // In the third row /usr/local/../share/ comes down to /usr/share, whose quintaro folder is the
  // installed one, d2 is relative and /d1/ repeats /d1, which leaves /d1/quintaro alone. In the
  // last row /home/u/.config leads to the user's own folder, so no site configuration remains.
  for (const auto& r : rows) {
    const formplaces p =
        findplaces(nullptr, "/home/u", program, "../share/quintaro", r.configdirs, r.datadirs);
    EXPECT_EQ(p.siteconfig, r.siteconfig) << (r.configdirs ? r.configdirs : "(unset)");
    EXPECT_EQ(p.sitedata, r.sitedata) << (r.datadirs ? r.datadirs : "(unset)");
  }
}

TEST_F(formtree, WithoutAFileTheCurrentFolderWinsThenTheUsersThenTheInstalled) {
  EXPECT_EQ(defaultform(places()), std::nullopt);
  // The user's folder is named although it does not exist yet, while the site's missing folders
  // are left out.
  const std::string refusal = nodefaultform(places());
  EXPECT_EQ(refusal, "QUINTARO.FMT: no such form in the current folder, " +
                         (root / "config/quintaro").string() + " or " +
                         (root / "prefix/share/quintaro").string() +
                         "; start one with: quintaro FILE");

  // The files are added from the last place searched to the first and none is removed, so each new
  // answer shows that its place beats all those filled before.
  write(root / "prefix/share/quintaro/QUINTARO.FMT");
  EXPECT_EQ(defaultform(places()), root / "prefix/share/quintaro/QUINTARO.FMT");
  write(root / "config/quintaro/QUINTARO.FMT");
  EXPECT_EQ(defaultform(places()), root / "config/quintaro/QUINTARO.FMT");
  // Even a broken form of the current folder is the one run, as always.
  std::ofstream("QUINTARO.FMT") << "broken";
  // A form of the current folder comes back as the bare name, not joined to the folder's path.
  EXPECT_EQ(defaultform(places()), "QUINTARO.FMT");
}

TEST_F(formtree, TheSitesFormsComeAfterTheUsersAndAfterTheInstalledOne) {
  // Again filled from the last place to the first: the site's data, the installed folder, the
  // site's configuration, the user's folder. The installed form thus stands between the site's two
  // kinds of folder.
  write(root / "data/quintaro/QUINTARO.FMT");
  EXPECT_EQ(defaultform(places()), root / "data/quintaro/QUINTARO.FMT");
  write(root / "prefix/share/quintaro/QUINTARO.FMT");
  EXPECT_EQ(defaultform(places()), root / "prefix/share/quintaro/QUINTARO.FMT");
  write(root / "etc/xdg/quintaro/QUINTARO.FMT");
  EXPECT_EQ(defaultform(places()), root / "etc/xdg/quintaro/QUINTARO.FMT");
  write(root / "config/quintaro/QUINTARO.FMT");
  EXPECT_EQ(defaultform(places()), root / "config/quintaro/QUINTARO.FMT");
}

TEST_F(formtree, WhatIsNoRegularFileIsPassedOver) {
  // A FIFO would block the start for ever, a folder cannot be read.
  ASSERT_EQ(mkfifo("QUINTARO.FMT", 0600), 0);
  // mkfifo creates no parent folders, so this has to come first.
  fs::create_directories(root / "config/quintaro");
  ASSERT_EQ(mkfifo((root / "config/quintaro/QUINTARO.FMT").c_str(), 0600), 0);
  // Here the form's name belongs to a folder. Creating it also creates the parent that the next
  // FIFO needs.
  fs::create_directories(root / "etc/xdg/quintaro/QUINTARO.FMT");
  ASSERT_EQ(mkfifo((root / "etc/xdg/quintaro/fifo.fmt").c_str(), 0600), 0);
  EXPECT_EQ(defaultform(places()), std::nullopt);
  // The search goes on past all the unusable entries and reaches the last place.
  write(root / "data/quintaro/QUINTARO.FMT");
  EXPECT_EQ(defaultform(places()), root / "data/quintaro/QUINTARO.FMT");
  // A symbolic link to a form is a form.
  fs::create_symlink(root / "data/quintaro/QUINTARO.FMT",
                     root / "prefix/share/quintaro/QUINTARO.FMT");
  // The installed folder comes before the site's data, so the link is found first, and the answer
  // is the link's own path, not its target.
  EXPECT_EQ(defaultform(places()), root / "prefix/share/quintaro/QUINTARO.FMT");
  // The name matches fifo.fmt in the site's configuration, but a search by name also skips what is
  // not a regular file.
  EXPECT_EQ(formbyname("fifo", places()), std::nullopt);
}

TEST_F(formtree, AnExampleIsNotTheDefault) {
  // The examples folder is searched for forms by name and for the list, but not for the default
  // form.
  write(root / "prefix/share/quintaro/examples/QUINTARO.FMT");
  EXPECT_EQ(defaultform(places()), std::nullopt);
}

TEST_F(formtree, ANameIsLookedUpWithoutRegardToCaseAndSuffix) {
  write(root / "prefix/share/quintaro/examples/LOAN.FMT");
  write(root / "prefix/share/quintaro/QUINTARO.FMT");
  // The answer keeps the spelling of the file on disk, however the name was typed.
  const fs::path loan = root / "prefix/share/quintaro/examples/LOAN.FMT";
  for (const char* name : {"loan", "LOAN", "Loan.fmt", "loan.FMT"})
    EXPECT_EQ(formbyname(name, places()), loan) << name;
  EXPECT_EQ(formbyname("quintaro", places()), root / "prefix/share/quintaro/QUINTARO.FMT");
  // The whole name must match after at most one .fmt is taken off: loan.fmt.fmt still leaves
  // loan.fmt, and the last two leave nothing to look for.
  for (const char* name : {"loa", "loan.fm", "loan.fmt.fmt", ".fmt", ""})
    EXPECT_EQ(formbyname(name, places()), std::nullopt) << name;

  // The user's own form of the same name comes first.
  write(root / "config/quintaro/loan.fmt");
  EXPECT_EQ(formbyname("LOAN", places()), root / "config/quintaro/loan.fmt");

  // The examples folder is named here, unlike in the refusal for a missing default form, because
  // names are looked up there too.
  EXPECT_EQ(noformnamed("nosuch", places()),
            "nosuch: no such file here, nor a form of that name in " +
                (root / "config/quintaro").string() + ", " +
                (root / "prefix/share/quintaro").string() + " or " +
                (root / "prefix/share/quintaro/examples").string() +
                " (quintaro --list shows them)");
}

TEST_F(formtree, APathOrAFileHereIsNoName) {
  std::ofstream("here.fmt") << "";
  // The link's target does not exist, yet the entry itself counts as a file here, so the check
  // must not follow links.
  fs::create_symlink("nowhere", "dangling");
  for (const char* arg : {"here.fmt", "dangling", "./loan", "sub/loan", "/loan", ".", ".."})
    EXPECT_FALSE(isformname(arg)) << arg;
  // None of these exists in the working folder and none holds a slash, which is enough to be taken
  // as a name; a lone dash passes too.
  for (const char* arg : {"loan", "LOAN.FMT", "-"}) EXPECT_TRUE(isformname(arg)) << arg;
}

TEST_F(formtree, TheListHasEachNameOnceWhereItIsFoundFirstWithItsTitle) {
  write(root / "config/quintaro/Budget.fmt", "My budget");
  write(root / "config/quintaro/ohm.fmt", "My own Ohm");
  write(root / "prefix/share/quintaro/QUINTARO.FMT", "Q U I N T A R O");
  write(root / "prefix/share/quintaro/examples/OHM.FMT", "Ohm's law");
  write(root / "prefix/share/quintaro/examples/LOAN.FMT", "  Loan  ");
  // A file that cannot be read as a form is still listed, with an empty title. README lacks the
  // suffix and folder.fmt is a folder, so both stay out.
  std::ofstream(root / "prefix/share/quintaro/examples/BROKEN.FMT") << "nonsense\n";
  std::ofstream(root / "prefix/share/quintaro/examples/README") << "not a form\n";
  fs::create_directories(root / "prefix/share/quintaro/examples/folder.fmt");

  const auto forms = listforms(places());
  std::vector<std::string> got;
  for (const auto& f : forms) got.push_back(f.name + " | " + f.file.string() + " | " + f.title);
  const std::string ex = (root / "prefix/share/quintaro/examples/").string();
  // The folders come in search order, and inside a folder the files are sorted: broken stands
  // before loan although LOAN.FMT was written first. Names are lower case without the suffix,
  // titles lose their outer blanks, and the user's ohm hides the example OHM.FMT.
  const std::vector<std::string> expected = {
      "budget | " + (root / "config/quintaro/Budget.fmt").string() + " | My budget",
      "ohm | " + (root / "config/quintaro/ohm.fmt").string() + " | My own Ohm",
      "quintaro | " + (root / "prefix/share/quintaro/QUINTARO.FMT").string() + " | Q U I N T A R O",
      "broken | " + ex + "BROKEN.FMT | ",
      "loan | " + ex + "LOAN.FMT | Loan",
  };
  EXPECT_EQ(got, expected);
}

TEST_F(formtree, TheSitesFoldersAreListedAndNamedInTheRefusalsWhenThere) {
  write(root / "etc/xdg/quintaro/Site.fmt", "The site's");
  write(root / "etc/xdg/quintaro/ohm.fmt", "The site's Ohm");
  write(root / "prefix/share/quintaro/examples/OHM.FMT", "Ohm's law");
  write(root / "data/quintaro/ohm.fmt", "Shared Ohm");
  write(root / "data/quintaro/units.fmt", "Shared units");
  std::vector<std::string> got;
  for (const auto& f : listforms(places())) got.push_back(f.name + " | " + f.file.string());
  // ohm exists in three places and is listed from the first searched, the site's configuration.
  // There site precedes ohm, which fits the byte order of the file names, where a capital S sorts
  // before a small o, and not the order of the lower-case names.
  const std::vector<std::string> expected = {
      "site | " + (root / "etc/xdg/quintaro/Site.fmt").string(),
      "ohm | " + (root / "etc/xdg/quintaro/ohm.fmt").string(),
      "units | " + (root / "data/quintaro/units.fmt").string(),
  };
  EXPECT_EQ(got, expected);
  EXPECT_EQ(formbyname("units", places()), root / "data/quintaro/units.fmt");

  const std::string config = (root / "config/quintaro").string();
  const std::string site = (root / "etc/xdg/quintaro").string();
  const std::string installed = (root / "prefix/share/quintaro").string();
  const std::string data = (root / "data/quintaro").string();
  // Now that the site's folders exist they are named, in the order they are searched, with "or"
  // before the last.
  EXPECT_EQ(nodefaultform(places()), "QUINTARO.FMT: no such form in the current folder, " + config +
                                         ", " + site + ", " + installed + " or " + data +
                                         "; start one with: quintaro FILE");
  EXPECT_EQ(noformnamed("nosuch", places()),
            "nosuch: no such file here, nor a form of that name in " + config + ", " + site + ", " +
                installed + ", " + installed + "/examples or " + data +
                " (quintaro --list shows them)");
}

TEST_F(formtree, NoFoldersNoForms) {
  // The installed folders exist but are empty and the others are missing; neither case is an
  // error.
  EXPECT_TRUE(listforms(places()).empty());
  EXPECT_EQ(formbyname("loan", places()), std::nullopt);
}

}  // namespace
}  // namespace quintaro
