/*
 * Checks how the player's bindings file is laid over the shipped bindings, which themselves lie
 * over the built-in ones. The fixture writes a shipped file, and its Load() reads that into
 * _Shipped and hands it to _Bindings together with the user file's path. Tests then press one
 * simulated key for a frame and read the named button, or ask the bindings directly. Changes act
 * in memory at once and reach the user file only through Save. The last test leaves these members
 * aside and uses the runtime's own bindings.
 */
#include "Engine/Input/ActiveBindings.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "Engine/Input/Input.h"
#include "InputTestSupport.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

namespace fs = std::filesystem;

// Boost and HandBrake moved off their built-in keys, so "shipped" and "built-in" tell apart.
constexpr const char* ShippedText = R"({"type": "InputBindings", "Inputs": [
    {"Name": "Boost", "Keys": ["G"], "Controls": ["B"]},
    {"Name": "HandBrake", "Keys": ["J"], "Controls": ["A"]}]})";

// Reads in binary so that comparisons are byte for byte. A file that can't be opened gives an
// empty string, not an error.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Builds the expected list for EXPECT_EQ, which can't deduce a type from a bare brace list.
std::vector<std::string> Strings(std::initializer_list<const char*> items) { return {items.begin(), items.end()}; }

// The constructor writes the shipped file but loads nothing, so a test calls Load() before it uses
// _Bindings. No user file exists until WriteUser or Save makes one, and loading without one adds
// no error line.
class ActiveBindingsTest : public TorvanTest::SceneTest {
 protected:
  ActiveBindingsTest() {
    _ShippedFile = _Content / "input" / "bindings.json";
    _UserFile = _Content / "config" / "bindings.json";
    WriteContent("input/bindings", ShippedText);
    _Input.AddSource(_Source);
  }

  // The stream is a temporary, closed at the end of its statement, so the text is on disk before a
  // following Load reads it.
  void WriteUser(const std::string& text) {
    fs::create_directories(_UserFile.parent_path());
    std::ofstream(_UserFile, std::ios::binary) << text;
  }
  // The shipped file has to be read first, because _Bindings takes _Shipped as the layer beneath
  // the user's.
  void Load() {
    _Shipped.LoadFile(_ShippedFile);
    _Bindings.Load(_Shipped, _UserFile);
  }
  // Whether `key` alone holds the named button through the active bindings.
  bool Holds(Key key, const char* button) {
    // Each call sets every key from 1 up, true for `key` and false for the rest, so nothing held
    // by an earlier call carries over. Apply comes after the keys are set, because it turns their
    // state into named buttons.
    TorvanTest::Frame(_Input, _Source, [&](Input& in) {
      for (std::size_t k = 1; k < KeyCount; ++k) in.SetKey(static_cast<Key>(k), static_cast<Key>(k) == key);
      _Bindings.Current().Apply(in);
    });
    return _Input.GetButton(button);
  }

  fs::path _ShippedFile;
  fs::path _UserFile;
  InputBindings _Shipped;
  ActiveBindings _Bindings;
  Input _Input;
  TorvanTest::ScriptedSource _Source;
};

TEST_F(ActiveBindingsTest, TheUserFileReplacesOnlyTheInputsItNamesAndTheShippedFileStaysAsItWas) {
  WriteUser(R"({"type": "InputBindings", "Inputs": [{"Name": "Boost", "Keys": ["K"], "Controls": ["Y"]}]})");
  Load();
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors()[0];
  EXPECT_TRUE(Holds(Key::K, "Boost"));
  EXPECT_FALSE(Holds(Key::G, "Boost")) << "the user's entry replaces the shipped one whole";
  EXPECT_TRUE(Holds(Key::J, "HandBrake")) << "an input the user file leaves out keeps its shipped binding";
  EXPECT_TRUE(Holds(Key::E, "NextGear")) << "and one the shipped file leaves out its built-in one";
  EXPECT_TRUE(_Bindings.IsChanged("Boost"));
  EXPECT_FALSE(_Bindings.IsChanged("HandBrake"));
  EXPECT_EQ(_Bindings.Shipped("Boost")->Keys, Strings({"G"}));

  // From here on the test changes inputs, saves and reads back. The shipped text is kept to show
  // that Save writes to the user file alone.
  const std::string shippedBefore = ReadText(_ShippedFile);
  ASSERT_TRUE(_Bindings.SetKeys("HandBrake", {"Space", "M"}));
  // Only the controls of this axis change. Its keys must still be there after the save and reload,
  // which the last check of the test looks for in NegativeKeys.
  ASSERT_TRUE(_Bindings.SetControls("Vertical", {"RightTrigger", "-LeftY"}));
  EXPECT_TRUE(Holds(Key::M, "HandBrake")) << "a change counts at once, before any save";
  ASSERT_TRUE(_Bindings.Save());
  EXPECT_EQ(ReadText(_ShippedFile), shippedBefore);

  // A second object built from the same two files must agree with the first. The four names cover
  // an entry from the user file, one changed by keys, one changed by controls, and one left alone.
  ActiveBindings reread;
  reread.Load(_Shipped, _UserFile);
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors()[0];
  for (const char* name : {"Boost", "HandBrake", "Vertical", "Pitch"}) {
    EXPECT_EQ(reread.IsChanged(name), _Bindings.IsChanged(name)) << name;
    EXPECT_EQ(reread.Find(name)->Keys, _Bindings.Find(name)->Keys) << name;
    EXPECT_EQ(reread.Find(name)->NegativeKeys, _Bindings.Find(name)->NegativeKeys) << name;
    EXPECT_EQ(reread.Find(name)->Controls, _Bindings.Find(name)->Controls) << name;
  }
  EXPECT_EQ(reread.Find("Vertical")->NegativeKeys, Strings({"DownArrow", "S"}));
}

// Each bad user file: one error line naming it, the shipped bindings apply, and the first save
// keeps the file as the player left it beside the new one.
TEST_F(ActiveBindingsTest, AnUnusableUserFileIsOneLineTheShippedBindingsApplyAndTheFileIsKeptAside) {
  // The first three texts are refused as a whole, the others for what one part says. Those last
  // three leave out "type" and still give just one line, about something else, so a missing "type"
  // is not reported.
  const struct {
    const char* Text;
    const char* Expected;
  } cases[] = {
      {"{ not json", "; the shipped bindings apply"},
      {"[1, 2]", "expected a JSON object at the top"},
      {R"({"type": "Settings"})", R"("type" must be "InputBindings")"},
      {R"({"Inputs": [{"Name": "Boost", "Keys": ["Kay"]}]})", R"(unknown key "Kay"; it keeps its shipped bindings)"},
      {R"({"Inputs": [{"Name": "Bost", "Keys": ["K"]}]})", R"(unknown input "Bost")"},
      {R"({"Keyboard": {"Sensitivity": 2}})", "Keyboard: the player's bindings set inputs only"},
  };
  for (const auto& c : cases) {
    _Log.Clear();
    // Clears the whole folder so that a ".corrupt" copy from the previous case can't satisfy the
    // check at the end of this one.
    fs::remove_all(_UserFile.parent_path());
    WriteUser(c.Text);
    Load();
    ASSERT_EQ(_Log.Errors().size(), 1u) << c.Text;
    EXPECT_NE(_Log.Errors()[0].find(c.Expected), std::string::npos) << _Log.Errors()[0];
    EXPECT_NE(_Log.Errors()[0].find(_UserFile.generic_string()), std::string::npos) << _Log.Errors()[0];
    EXPECT_TRUE(Holds(Key::G, "Boost")) << c.Text;
    EXPECT_FALSE(_Bindings.IsChanged("Boost")) << c.Text;

    ASSERT_TRUE(_Bindings.SetKeys("Boost", {"K"}));
    ASSERT_TRUE(_Bindings.Save()) << c.Text;
    // += appends to the file name without a separator, giving "bindings.json.corrupt", and works
    // on a copy so that _UserFile stays as it is.
    EXPECT_EQ(ReadText(fs::path(_UserFile) += ".corrupt"), c.Text);
  }
}

TEST_F(ActiveBindingsTest, AFailedSaveIsOneLineAndTheBindingsInMemoryStay) {
  // A file where the config folder should be: nothing can be written below it.
  std::ofstream(_Content / "config") << "not a folder";
  // This must add no line even though the parent of the user file's path is a regular file, since
  // the one error counted below belongs to Save.
  Load();
  ASSERT_TRUE(_Bindings.SetKeys("Boost", {"K"}));
  EXPECT_FALSE(_Bindings.Save());
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_NE(_Log.Errors()[0].find("the change lasts this session only"), std::string::npos) << _Log.Errors()[0];
  EXPECT_TRUE(Holds(Key::K, "Boost"));
  EXPECT_TRUE(_Bindings.IsChanged("Boost"));

  // A good save leaves the one file and no temporary beside it.
  fs::remove(_Content / "config");
  // Nothing is set again before this save, so what it writes is the change that stayed in memory
  // after the failed one.
  ASSERT_TRUE(_Bindings.Save());
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(_UserFile.parent_path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, Strings({"bindings.json"}));
}

TEST_F(ActiveBindingsTest, BadChangesAreRefusedWithOneLineAndResetGivesTheShippedBindingBack) {
  Load();
  const struct {
    const char* Name;
    const char* Part;
    std::vector<std::string> Values;
    const char* Expected;
  } cases[] = {
      {"Bost", "Keys", {"K"}, "unknown input"},
      {"Boost", "Keys", {"Kay"}, R"(unknown key "Kay")"},
      {"Boost", "Controls", {"RB"}, R"(unknown controller control "RB")"},
      {"Boost", "NegativeKeys", {"K"}, "NegativeKeys are only for axes"},
  };
  for (const auto& c : cases) {
    _Log.Clear();
    // A refused change must leave the revision as it was, so it is read before the attempt and
    // compared after it.
    const std::uint64_t revision = _Bindings.Revision();
    // Copied to a std::string so that == below compares text; on two const char* it would compare
    // addresses.
    const std::string part = c.Part;
    // Whatever is neither "Keys" nor "Controls" goes to SetNegativeKeys, so a new row has to spell
    // Part exactly.
    const bool changed = part == "Keys"       ? _Bindings.SetKeys(c.Name, c.Values)
                         : part == "Controls" ? _Bindings.SetControls(c.Name, c.Values)
                                              : _Bindings.SetNegativeKeys(c.Name, c.Values);
    EXPECT_FALSE(changed) << c.Name << " " << c.Part;
    ASSERT_EQ(_Log.Errors().size(), 1u);
    EXPECT_NE(_Log.Errors()[0].find(c.Expected), std::string::npos) << _Log.Errors()[0];
    EXPECT_EQ(_Bindings.Revision(), revision);
  }
  EXPECT_TRUE(Holds(Key::G, "Boost"));

  ASSERT_TRUE(_Bindings.SetKeys("Boost", {"K"}));
  ASSERT_TRUE(_Bindings.SetKeys("HandBrake", {"M"}));
  // Reset puts back one input only: HandBrake keeps M until ResetAll.
  _Bindings.Reset("Boost");
  EXPECT_TRUE(Holds(Key::G, "Boost"));
  EXPECT_TRUE(Holds(Key::M, "HandBrake"));
  _Bindings.ResetAll();
  EXPECT_TRUE(Holds(Key::J, "HandBrake"));
  // Rebinding to exactly the shipped keys is no change the user file needs to carry.
  ASSERT_TRUE(_Bindings.SetKeys("HandBrake", {"M"}));
  // The call succeeds, yet the input ends up unchanged: IsChanged goes by whether the binding
  // differs from the shipped one, not by whether it was ever set.
  ASSERT_TRUE(_Bindings.SetKeys("HandBrake", {"J"}));
  EXPECT_FALSE(_Bindings.IsChanged("HandBrake"));
  ASSERT_TRUE(_Bindings.Save());
  EXPECT_EQ(ReadText(_UserFile).find("HandBrake"), std::string::npos) << ReadText(_UserFile);
}

// The runtime's user file is "bindings.json" directly in the content folder, not _UserFile. It is
// written before Restart so that the new start picks it up. Boost then comes from it, and
// HandBrake from the shipped file the constructor wrote.
TEST_F(ActiveBindingsTest, TheRuntimeLaysTheUserFileBesideThePreferencesOverTheContentsBindings) {
  std::ofstream(_Content / "bindings.json") << R"({"Inputs": [{"Name": "Boost", "Keys": ["K"]}]})";
  Restart();
  ActiveBindings& bindings = RuntimeRef().Bindings();
  EXPECT_EQ(bindings.UserFile(), _Content / "bindings.json");
  EXPECT_EQ(bindings.Find("Boost")->Keys, Strings({"K"}));
  EXPECT_EQ(bindings.Find("HandBrake")->Keys, Strings({"J"}));
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors()[0];
}

}  // namespace
