#pragma once
// ScriptedDesktop: the window's desktop for tests. Dialogs take their answers from queues,
// every message, question, clipboard text, address and modal window is recorded, and closing
// messages stay open until the test dismisses them (or are dismissed at once).
#include <QDialog>
#include <QScreen>
#include <deque>
#include <map>
#include <vector>

#include "ui/desktop.h"

namespace quorvan::testing {

class ScriptedDesktop final : public ui::Desktop {
 public:
  struct Message {
    QString text;
    MessageIcon icon;
    bool modal;
    QWidget* owner;
    // The second button's caption and what it does (empty: none).
    ui::MessageAction action;
  };
  struct ModalWindow {
    QString title;
    QSize size;
    std::vector<std::pair<QString, QRect>> children;  // object name, geometry
  };

  // Answers, in order; an empty queue, or a null text, cancels.
  std::deque<QString> fileAnswers;
  std::deque<QStringList> filesAnswers;
  std::deque<QString> folderAnswers;
  bool answerYes = true;
  // Keep closing messages open until dismiss(); otherwise they are dismissed at once.
  bool holdMessages = false;
  // Called as each message (modal or not) is shown, before it is recorded.
  std::function<void()> onMessage;
  // Whether the desktop opens what openUrl is given.
  bool opensUrls = true;
  // The screen area a window may take: a screen wider and taller than the window by default,
  // none (the real screen's) when unset.
  std::optional<QRect> screenArea = QRect(0, 0, 1920, 1080);
  // What the program remembers between runs; kept as long as this desktop.
  std::map<QString, QVariant> settings;

  std::vector<Message> messages;
  std::vector<ui::FileDialogSpec> fileDialogs;
  std::vector<QString> dialogTitles;
  std::vector<QString> folderStarts;
  std::vector<QString> filesStarts;  // the start folder of each several-files dialog
  std::vector<QString> questions;
  std::vector<ui::Answer> preselections;  // one per question
  std::vector<QString> clipboard;
  std::vector<QString> urls;
  std::vector<ModalWindow> modalWindows;

  // Closing messages still open.
  size_t openMessages() const {
    size_t open = 0;
    for (const auto& dismiss : pending_) open += dismiss ? 1 : 0;
    return open;
  }
  // Dismisses the closing message shown as the n-th modeless one (0-based).
  void dismiss(size_t n) {
    if (n < pending_.size() && pending_[n]) std::exchange(pending_[n], nullptr)();
  }
  // Presses the second button of messages[n] (the program's own action, such as opening a
  // folder), which then closes the message as a press on a real box does.
  bool pressAction(size_t n) {
    if (n >= messages.size() || messages[n].action.label.isEmpty()) return false;
    if (messages[n].action.run) messages[n].action.run();
    if (n < modelessIndex_.size() && modelessIndex_[n] >= 0) dismiss(size_t(modelessIndex_[n]));
    return true;
  }
  QStringList texts() const {
    QStringList all;
    for (const auto& message : messages) all << message.text;
    return all;
  }

  std::optional<QString> chooseFile(QWidget*, const ui::FileDialogSpec& request) override {
    fileDialogs.push_back(request);
    const QString answer = take(fileAnswers, QString());
    if (answer.isNull()) return std::nullopt;
    return answer;
  }
  QStringList chooseFiles(QWidget*, const QString& title, const QString&,
                          const QString& folder) override {
    dialogTitles.push_back(title);
    filesStarts.push_back(folder);
    return take(filesAnswers, QStringList());
  }
  QString chooseFolder(QWidget*, const QString& title, const QString& start) override {
    dialogTitles.push_back(title);
    folderStarts.push_back(start);
    return take(folderAnswers, QString());
  }
  void showMessage(QWidget* owner, const QString& text, MessageIcon icon) override {
    if (onMessage) onMessage();
    messages.push_back({text, icon, true, owner, {}});
    modelessIndex_.push_back(-1);
  }
  void showModelessMessage(QWidget* owner, const QString& text, MessageIcon icon,
                           std::function<void()> dismissed,
                           const ui::MessageAction& action) override {
    if (onMessage) onMessage();
    messages.push_back({text, icon, false, owner, action});
    modelessIndex_.push_back(int(pending_.size()));
    pending_.push_back(std::move(dismissed));
    if (!holdMessages) dismiss(pending_.size() - 1);
  }
  void dismissAll() override {
    for (size_t n = 0; n < pending_.size(); ++n) dismiss(n);
  }
  bool askYesNo(QWidget*, const QString& text, ui::Answer preselected) override {
    questions.push_back(text);
    preselections.push_back(preselected);
    return answerYes;
  }
  void setClipboardText(const QString& text) override { clipboard.push_back(text); }
  bool openUrl(const QString& url) override {
    urls.push_back(url);
    return opensUrls;
  }
  void runModal(QDialog& dialog) override {
    ModalWindow seen{dialog.windowTitle(), dialog.size(), {}};
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      seen.children.emplace_back(child->objectName(), child->geometry());
    }
    modalWindows.push_back(seen);
  }
  QRect availableArea(QWidget* owner) override {
    if (screenArea) return *screenArea;
    return owner->screen()->availableGeometry();
  }
  QVariant setting(const QString& key) override {
    auto found = settings.find(key);
    return found == settings.end() ? QVariant() : found->second;
  }
  void setSetting(const QString& key, const QVariant& value) override { settings[key] = value; }

 private:
  template <class Queue, class Value>
  static Value take(Queue& queue, Value none) {
    if (queue.empty()) return none;
    Value answer = queue.front();
    queue.pop_front();
    return answer;
  }

  std::vector<std::function<void()>> pending_;
  // For each of `messages`, its place in pending_ (-1: a modal message).
  std::vector<int> modelessIndex_;
};

}  // namespace quorvan::testing
