#pragma once
class QCoreApplication;

namespace quorvan::ui {

// Makes Qt's own texts Chinese: its zh_CN translations (buttons "确定", "是", "否", "取消", the
// file dialogs) and the Chinese locale for the dates and sizes it formats. Texts that Qt has
// no translation for stay in English. False when the translations are not installed. Call once,
// on the window thread, before any window is made.
bool installChineseTranslations(QCoreApplication& app);

}  // namespace quorvan::ui
