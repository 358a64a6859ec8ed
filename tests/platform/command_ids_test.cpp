/*
 * Checks the command table against its numbering. kCommandTable must hold ids 32771 to 32827 with
 * no gap, each with text and with a symbol used only once. FindCommand must find entries by id and
 * give null for any number outside that range, ID_APP_EXIT included.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/command_ids.h"

namespace {

TEST(CommandIds, TableCoversEveryNumberOnceInOrder) {
  std::set<std::string_view> symbols;
  CommandId expected = 32771;
  for (const auto& entry : kCommandTable) {
    EXPECT_EQ(entry.id, expected++);
    EXPECT_FALSE(entry.text.empty()) << entry.id;
    EXPECT_TRUE(symbols.insert(entry.symbol).second) << entry.symbol;
  }
  // 32828 − 32771 gives 57 entries.
  EXPECT_EQ(expected, 32828u);
}

TEST(CommandIds, SpotChecks) {
  struct Row {
    CommandId id;
    const char* symbol;
    const char* text;
  };
  for (const Row& r : {Row{32771, "ID_APM_APP_STARTUP", "app: App Startup"},
                       Row{32785, "ID_APKEY_F1", "app: KeyF1"},
                       Row{32796, "ID_APKEY_F12", "app: KeyF12"},
                       Row{32806, "ID_APM_ESC_KEY_DOWN", "app: Escape Key Down"},
                       Row{32819, "ID_APM_MONOPOLIZE_SCREEN", "画面専有\n画面専有"},
                       Row{32824, "ID_APKEY_NUM4", "app: Num4"},
                       Row{32827, "ID_APM_INICHK_SAVE_FOLDER", "app: 起動時記録先フォルダーチェック"}}) {
    const SCommandInfo* info = FindCommand(r.id);
    ASSERT_NE(info, nullptr) << r.id;
    EXPECT_EQ(info->symbol, r.symbol);
    EXPECT_EQ(info->text, r.text);
  }
  // The numbers just before and just after the range both miss.
  EXPECT_EQ(FindCommand(32770), nullptr);
  EXPECT_EQ(FindCommand(32828), nullptr);
  EXPECT_EQ(FindCommand(ID_APP_EXIT), nullptr);
}

}  // namespace
