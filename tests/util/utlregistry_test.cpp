/*
 * Drives UtlRegistry against an in-memory registry backend, so no real registry is touched. The
 * fixture installs that backend through a guard, and raw() reads the stored bytes. Tests can then
 * check both what the API returns and what it actually wrote. They cover path arithmetic, reads
 * that store their default, guarded copy, move and delete, and the REGEDIT4 export with save and
 * restore.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/desk/registry.h"
#include "support/testsupport.h"
#include "util/utlfilebin.h"
#include "util/utlregistry.h"

using namespace vz;

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  // Declared before guard, so it is built first and outlives the guard that points at it.
  desk::MemoryRegistry memory;
  desk::RegistryBackendGuard guard{&memory};

  QByteArray raw(const UtlRegistry& reg, const QString& section, const QString& entry) {
    const auto v = memory.value(reg.useKey(), reg.buildSubKey(section), entry);
    // An absent value yields the text "<missing>", so it fails a check for expected bytes instead
    // of matching an empty array.
    return v ? v->bytes() : QByteArray("<missing>");
  }
};

}  // namespace

TEST_F(RegistryTest, PathsAndRoots) {
  UtlRegistry reg;
  // A default-constructed object uses HKEY_LOCAL_MACHINE.
  EXPECT_EQ(reg.useKeyString(), "HKEY_LOCAL_MACHINE");
  // A root value it doesn't know falls back to HKEY_LOCAL_MACHINE.
  EXPECT_EQ(reg.setUseKey(0x12345), desk::kHkeyLocalMachine);
  // Surrounding spaces and the leading backslash are stripped, which leaves two levels.
  EXPECT_EQ(reg.setSubKey("  \\Software\\Demo  "), "Software\\Demo");
  EXPECT_EQ(reg.keyLevel(), 2);
  // Moving up more levels than the path has leaves it unchanged. Without an argument it goes up
  // one level.
  EXPECT_EQ(reg.moveUpTo(3), "Software\\Demo");
  EXPECT_EQ(reg.moveDownTo("\\Sub"), "Software\\Demo\\Sub");
  // An empty subkey leaves the path as it is.
  EXPECT_EQ(reg.moveDownTo(""), "Software\\Demo\\Sub");
  EXPECT_EQ(reg.moveUpTo(), "Software\\Demo");
  EXPECT_EQ(reg.moveUpTo(2), "");
  // With an empty subkey the section path starts with a backslash.
  EXPECT_EQ(reg.buildSubKey("A"), "\\A");
  EXPECT_EQ(utlJoinKeyPath("A\\", "\\B"), "A\\B");
  EXPECT_EQ(utlJoinKeyPath("", "B"), "B");
  // Forward slashes become backslashes, and duplicate separators at the join collapse into one.
  EXPECT_EQ(utlJoinKeyPath("A/C", "B\\"), "A\\C\\B");
}

TEST_F(RegistryTest, ReadsStoreTheDefaultUnlessReadOnly) {
  UtlRegistry reg("Software\\Demo", desk::kHkeyCurrentUser);
  reg.setReadOnly(true);
  // In read-only mode the default comes back without the key being created.
  EXPECT_EQ(reg.getString("", "Missing"), "");
  EXPECT_FALSE(memory.keyExists(desk::kHkeyCurrentUser, "Software\\Demo"));
  reg.setReadOnly(false);
  EXPECT_EQ(reg.getString("", "Missing"), "");
  // Otherwise the default is written; for an empty string it is stored as a space and a
  // terminating NUL.
  EXPECT_EQ(raw(reg, "", "Missing"), QByteArray(" \0", 2));

  reg.writeInt("", "Ten", 10);
  EXPECT_EQ(reg.getString("", "Ten"), "10");
  reg.putData("", "Empty", "", 0, 1);
  EXPECT_EQ(reg.getString("", "Empty"), "");
  EXPECT_EQ(reg.getInt("", "Missing"), 0) << "a string value reads as 0";
  EXPECT_EQ(raw(reg, "", "Missing"), QByteArray(" \0", 2)) << "and stays as it was";
  // Type 5 is a big-endian DWORD: the bytes 00 00 01 00 read as 0x100 = 256.
  reg.putData("", "Big", "\x00\x00\x01\x00", 4, 5);
  EXPECT_EQ(reg.getInt("", "Big"), 256);
  // A DWORD type with only one byte stored.
  reg.putData("", "Short", "\x01", 1, 4);
  EXPECT_EQ(reg.getInt("", "Short", 7), 7) << "nothing is read beyond the stored byte";
  EXPECT_EQ(reg.getInt("Sub", "New", 42), 42);
  // The default 42 is stored as a four-byte little-endian number, which also creates the section
  // Sub.
  EXPECT_EQ(raw(reg, "Sub", "New"), QByteArray("\x2A\0\0\0", 4));

  reg.writeString("", "Long", QString(3000, 'x'));
  // 3000 characters are stored as 2049 bytes, so the text is cut.
  EXPECT_EQ(raw(reg, "", "Long").size(), 2049);
  reg.writeStringArray("", "List", {"a", "bc"});
  // In a type 7 list each string ends in NUL, and one extra NUL ends the list.
  EXPECT_EQ(raw(reg, "", "List"), QByteArray("a\0bc\0\0", 6));
  EXPECT_EQ(reg.getStringArray("", "List"), (QStringList{"a", "bc"}));
  reg.writeStringArray("", "None", {});
  // An empty list writes no bytes at all.
  EXPECT_EQ(raw(reg, "", "None"), QByteArray());
  EXPECT_EQ(reg.getDataType("", "List"), 7u);
  EXPECT_EQ(reg.getDataSize("", "List"), 6);
  char buf[3];
  // Only 3 bytes are copied, but the return value is the full stored size of 6.
  EXPECT_EQ(reg.getData("", "List", buf, 3), 6);
  EXPECT_EQ(QByteArray(buf, 3), QByteArray("a\0b", 3));
  EXPECT_EQ(reg.getData("Nowhere", "List", buf, 3), 3);
  const auto section = reg.getSection("Sub");
  ASSERT_EQ(section.size(), 1);
  EXPECT_EQ(section[0].name, "New");
  // A DWORD entry comes back as a numeric Value, with type 4.
  EXPECT_EQ(section[0].value, Value(42.0));
  EXPECT_EQ(section[0].type, 4u);
  EXPECT_EQ(reg.getSections(), QStringList{"Sub"});
  EXPECT_TRUE(reg.getEntries("Nowhere").isEmpty());
  EXPECT_TRUE(reg.entryExist("", "Ten"));
  EXPECT_FALSE(reg.entryExist("", "Eleven"));
  const auto info = reg.keyInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->subKeys(), 1u);
  // The 2049 bytes of Long are the largest value in the key.
  EXPECT_EQ(info->maxValueLen(), 2049u);
}

TEST_F(RegistryTest, CopyMoveAndDeleteAreGuarded) {
  UtlRegistry reg("Software", desk::kHkeyCurrentUser);
  reg.writeString("Src", "A", "1");
  reg.writeInt("Src\\Child", "B", 2);
  memory.createKey(desk::kHkeyCurrentUser, "Software\\Src\\Empty");

  // The target is the source itself, then a key inside it. Both are refused before anything is
  // written.
  EXPECT_FALSE(reg.copySection("Src", reg.createSubKeyObject("Src"))) << "onto itself";
  EXPECT_FALSE(reg.copySection("Src", reg.createSubKeyObject("Src\\Child\\Deeper"))) << "into its own subtree";
  EXPECT_FALSE(memory.keyExists(desk::kHkeyCurrentUser, "Software\\Src\\Child\\Deeper"));

  ASSERT_TRUE(reg.moveSection("Src", reg.createSubKeyObject("Dst")));
  EXPECT_FALSE(reg.keyExist("Src"));
  EXPECT_EQ(reg.getString("Dst", "A"), "1");
  EXPECT_EQ(reg.getInt("Dst\\Child", "B"), 2);
  EXPECT_TRUE(reg.keyExist("Dst\\Empty")) << "an empty key moves too";

  // A target that refuses writes: the copy fails and nothing of the source is deleted.
  {
    UtlRegistry other("Software\\Dst", desk::kHkeyCurrentUser);
    UtlRegistry target("Elsewhere", desk::kHkeyUsers);
    // Denies every write under HKEY_USERS and passes all other writes on.
    class Refusing : public desk::MemoryRegistry {
     public:
      int setValue(desk::RegRoot root, const QString& path, const QString& name, const desk::RegValue& v) override {
        if (root == desk::kHkeyUsers) return desk::regerror::kAccessDenied;
        return MemoryRegistry::setValue(root, path, name, v);
      }
    } refusing;
    refusing.createKey(desk::kHkeyCurrentUser, "Software\\Dst\\Child");
    refusing.setValue(desk::kHkeyCurrentUser, "Software\\Dst", "A", desk::RegValue::sz("1"));
    refusing.setValue(desk::kHkeyCurrentUser, "Software\\Dst\\Child", "B", desk::RegValue::number(2));
    // The inner guard swaps in the refusing backend for this block only; the outer backend returns
    // afterwards.
    desk::RegistryBackendGuard inner(&refusing);
    EXPECT_FALSE(other.moveSection("", target));
    // The result is ignored; the check below shows the source tree is still whole.
    other.moveSections("", target);
    EXPECT_TRUE(refusing.keyExists(desk::kHkeyCurrentUser, "Software\\Dst\\Child"));
    EXPECT_FALSE(other.moveEntry("", target, "A"));
    EXPECT_TRUE(refusing.value(desk::kHkeyCurrentUser, "Software\\Dst", "A"));
  }

  // An empty path names a whole root: it is never deleted.
  UtlRegistry rootObject("", desk::kHkeyCurrentUser);
  EXPECT_FALSE(rootObject.deleteSection(""));
  EXPECT_TRUE(memory.keyExists(desk::kHkeyCurrentUser, "Software\\Dst\\Child"));

  EXPECT_TRUE(reg.deleteSection("Dst"));
  EXPECT_FALSE(reg.keyExist("Dst"));
  // The parent Software stays after Dst goes.
  EXPECT_TRUE(reg.keyExist(""));
}

// The export of a small tree, byte for byte.
TEST_F(RegistryTest, ExportIsRegedit4Text) {
  UtlRegistry reg("Software\\Demo", desk::kHkeyCurrentUser);
  // An entry with an empty name is the default value, which the export writes as @.
  reg.writeString("", "", "default");
  reg.writeString("", "Path", "C:\\Temp \"x\"");
  reg.writeInt("", "Na\"me\\x", 16);
  reg.putData("", "Bin", "\x01\x02\x10", 3, 3);
  reg.putData("", "Exp", "%A%\0", 4, 2);
  // An empty value of type 11 exports as hex(11) with no bytes.
  reg.putData("", "Nothing", "", 0, 11);
  reg.writeString("Sub", "Ä", "ü");

  QTemporaryDir dir;
  // Exporting a missing key fails and creates no file.
  EXPECT_FALSE(reg.exportToFile("Missing", dir.filePath("none.reg")));
  EXPECT_FALSE(QFile::exists(dir.filePath("none.reg")));
  // The export replaces a file that is already there.
  test::writeFile(dir.filePath("demo.reg"), "an older export");
  ASSERT_TRUE(reg.exportToFile("", dir.filePath("demo.reg")));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"demo.reg"}) << "no passing file left";
  // Backslashes and quotes are escaped in names and strings, and a DWORD gets eight hex digits.
  // Type 3 bytes are listed after hex:, other types after hex(n):. Non-ASCII text takes one byte
  // per character, lines end in CRLF, and each key block ends with a blank line.
  const QByteArray expected =
      "REGEDIT4\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Demo]\r\n"
      "@=\"default\"\r\n"
      "\"Path\"=\"C:\\\\Temp \\\"x\\\"\"\r\n"
      "\"Na\\\"me\\x\"=dword:00000010\r\n"
      "\"Bin\"=hex:01,02,10\r\n"
      "\"Exp\"=hex(2):25,41,25,00\r\n"
      "\"Nothing\"=hex(11):\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Demo\\Sub]\r\n"
      "\"\xC4\"=\"\xFC\"\r\n"
      "\r\n";
  EXPECT_EQ(test::readFile(dir.filePath("demo.reg")), expected);

  // An open file object gets the blocks without the first line.
  UtlFileBin file(dir.filePath("part.reg"));
  // create opens the file; the export then writes into it without the REGEDIT4 line.
  file.create();
  ASSERT_TRUE(reg.exportToFile("Sub", file));
  file.close();
  EXPECT_EQ(test::readFile(dir.filePath("part.reg")),
            expected.mid(expected.indexOf("[HKEY_CURRENT_USER\\Software\\Demo\\Sub]")));

  // A saved key reads back into another key the same.
  ASSERT_TRUE(reg.saveKey(dir.filePath("hive.reg")));
  UtlRegistry copy("Software\\Copy", desk::kHkeyCurrentUser);
  // The restore must remove this subkey, because the restored key replaces the old contents.
  copy.writeString("Old", "X", "gone");
  ASSERT_TRUE(copy.restoreKey(dir.filePath("hive.reg")));
  EXPECT_FALSE(copy.keyExist("Old"));
  EXPECT_EQ(raw(copy, "", "Bin"), QByteArray("\x01\x02\x10"));
  EXPECT_EQ(copy.getString("", "Path"), "C:\\Temp \"x\"");
  EXPECT_EQ(copy.getInt("", "Na\"me\\x"), 16);
  EXPECT_EQ(copy.getDataType("", "Nothing"), 11u);
  EXPECT_EQ(copy.getString("Sub", "Ä"), "ü");
  // hex:zz is not hex, so the whole file is refused.
  test::writeFile(dir.filePath("bad.reg"), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\X]\r\n\"a\"=hex:zz\r\n");
  EXPECT_FALSE(copy.restoreKey(dir.filePath("bad.reg")));
  EXPECT_EQ(copy.getInt("", "Na\"me\\x"), 16) << "a damaged file changes nothing";
}
