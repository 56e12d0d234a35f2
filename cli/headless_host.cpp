/*
 * Plays the window for the batch tool. Control reads and writes go to the ControlValues taken from
 * the command line. File dialogs return the stored open or save answer. Each message is kept in
 * GBK and printed converted to UTF-8: errors through Console::error, and everything else through
 * information, which quiet drops. Enabling, progress and list calls do nothing.
 */
#include "cli/headless_host.h"

#include "platform/gbk.h"
#include "platform/interrupts.h"

namespace quorvan::cli {

void HeadlessHost::setDialogAnswers(std::optional<Text> open, std::optional<Text> save) {
  openAnswer_ = std::move(open);
  saveAnswer_ = std::move(save);
}

Text HeadlessHost::controlText(std::string_view formName) { return controls_.text(formName); }

std::optional<Text> HeadlessHost::controlTextIn(std::string_view formName, Encoding encoding) {
  return controls_.textIn(formName, encoding);
}

bool HeadlessHost::isChecked(std::string_view formName) { return controls_.checked(formName); }

void HeadlessHost::setControlText(std::string_view formName, TextView text) {
  controls_.set(formName, Text(text));
}

void HeadlessHost::showMessage(TextView text, MessageIcon icon) {
  messages_.push_back({Text(text), icon});
  const std::string utf8 = platform::gbkToUtf8Lossy(text);
  if (icon == MessageIcon::Error) {
    console_.error(utf8);
  } else {
    console_.information(utf8);
  }
}

std::optional<Text> HeadlessHost::chooseFile(const FileDialogRequest& request) {
  // A save dialog gets the save answer and any other gets the open answer; an answer left empty
  // reads as cancel.
  return request.save ? saveAnswer_ : openAnswer_;
}

void HeadlessHost::filesTakeTheirPlace() { platform::finishDespiteInterrupts(); }

}  // namespace quorvan::cli
