/*
 * Maps the program's desktop needs onto Qt: file and folder dialogs, message boxes, yes/no
 * questions, the clipboard, opening a link, the screen's free area and settings kept across runs.
 * Each dialog is built on the stack and run with exec, except the modeless message. That box lives
 * on the heap, deletes itself on close, and is tracked in open_ so that the destructor can take
 * away any still open. All three file dialogs pass through prepare, so they share Qt's own dialog
 * and its column sizing.
 */
#include "ui/qt_desktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTreeView>
#include <QUrl>

namespace quorvan::ui {
namespace {

// Error becomes Critical; every other icon becomes Information.
QMessageBox::Icon boxIcon(MessageIcon icon) {
  return icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information;
}

// Qt's own dialog, whose texts the installed translations make Chinese (a desktop's native one
// speaks the desktop's language), wide enough that no column is cut.
void prepare(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.resize(860, 500);
  // Found by Qt's object name for the details view; without that child the columns keep their
  // default sizing.
  if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The name column takes whatever width the other columns, sized to their contents, leave over.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
}

}  // namespace

QString messageTitle() { return QStringLiteral("信息："); }

QString startFolder(const QString& folder) {
  // An empty folder or one that no longer exists falls back to home, e.g. "" gives
  // QDir::homePath().
  return folder.isEmpty() || !QDir(folder).exists() ? QDir::homePath() : folder;
}

QtDesktop::~QtDesktop() { dismissAll(); }

std::optional<QString> QtDesktop::chooseFile(QWidget* owner, const FileDialogSpec& request) {
  QFileDialog dialog(owner);
  prepare(dialog);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The dialog asks nothing about an existing file; whether to replace it is left to the caller.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!request.filter.isEmpty()) dialog.setNameFilter(request.filter);
  // A remembered file name selects that file in its own folder; only without one does the start
  // folder apply.
  if (request.fileName.isEmpty()) {
    dialog.setDirectory(startFolder(request.folder));
  } else {
    dialog.selectFile(request.fileName);
  }
  // Cancelling and an empty selection both give nothing; of several names only the first is
  // returned.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

QStringList QtDesktop::chooseFiles(QWidget* owner, const QString& title, const QString& filter,
                                   const QString& folder) {
  QFileDialog dialog(owner, title, startFolder(folder), filter);
  prepare(dialog);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setOption(QFileDialog::ReadOnly, true);
  // A cancel returns an empty list, the same as choosing nothing.
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

QString QtDesktop::chooseFolder(QWidget* owner, const QString& title, const QString& start) {
  QFileDialog dialog(owner, title, start);
  prepare(dialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  if (dialog.exec() != QDialog::Accepted) return {};
  // value(0) gives an empty string on an empty list, so a cancel also yields "".
  return dialog.selectedFiles().value(0);
}

void QtDesktop::showMessage(QWidget* owner, const QString& text, MessageIcon icon) {
  QMessageBox box(boxIcon(icon), messageTitle(), text, QMessageBox::Ok, owner);
  box.exec();
}

void QtDesktop::showModelessMessage(QWidget* owner, const QString& text, MessageIcon icon,
                                    std::function<void()> dismissed, const MessageAction& action) {
  // Owned, so that a click on the window does not bury it; not modal, so that the window goes
  // on working while it is open.
  auto* box = new QMessageBox(boxIcon(icon), messageTitle(), text, QMessageBox::Ok, owner);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  if (!action.label.isEmpty()) {
    QAbstractButton* button = box->addButton(action.label, QMessageBox::ActionRole);
    // The box is the context, so the handler goes with it; only the added button runs the action,
    // and Ok does nothing more.
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [button, run = action.run](QAbstractButton* clicked) {
                       if (clicked == button && run) run();
                     });
  }
  // Runs once whichever comes first: the user's answer or the box going away.
  auto once = std::make_shared<std::function<void()>>(std::move(dismissed));
  // The shared pointer keeps one callback for both connections; exchange clears it before the
  // call, so a later signal finds it empty.
  auto finish = [once] {
    if (*once) std::exchange(*once, nullptr)();
  };
  QObject::connect(box, &QMessageBox::finished, box, finish);
  // No context object here, so this also fires when the owner or dismissAll deletes the box.
  QObject::connect(box, &QObject::destroyed, finish);
  // Drops boxes already deleted before adding the new one, so open_ does not grow without bound.
  std::erase_if(open_, [](const QPointer<QMessageBox>& open) { return open.isNull(); });
  open_.emplace_back(box);
  box->show();
}

void QtDesktop::dismissAll() {
  // Deleting a null pointer does nothing; a live box's destruction runs its dismissed callback.
  for (auto& box : open_) delete box.data();
  open_.clear();
}

bool QtDesktop::askYesNo(QWidget* owner, const QString& text, Answer preselected) {
  QMessageBox box(QMessageBox::Question, messageTitle(), text, QMessageBox::Yes | QMessageBox::No,
                  owner);
  box.setDefaultButton(preselected == Answer::Yes ? QMessageBox::Yes : QMessageBox::No);
  // Any answer but Yes, including Escape or closing the box, counts as No.
  return box.exec() == QMessageBox::Yes;
}

void QtDesktop::setClipboardText(const QString& text) { QApplication::clipboard()->setText(text); }

bool QtDesktop::openUrl(const QString& url) { return QDesktopServices::openUrl(QUrl(url)); }

void QtDesktop::runModal(QDialog& dialog) { dialog.exec(); }

QRect QtDesktop::availableArea(QWidget* owner) {
  // The owner's screen, else the primary one; with no screen at all, an empty rectangle.
  QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

namespace {

QSettings& settings() {
  // Made on the first call and kept for the program's life, under the organization and application
  // names given.
  static QSettings stored(QStringLiteral("Quorvan"), QStringLiteral("quorvan"));
  return stored;
}

}  // namespace

QVariant QtDesktop::setting(const QString& key) { return settings().value(key); }

void QtDesktop::setSetting(const QString& key, const QVariant& value) {
  settings().setValue(key, value);
}

}  // namespace quorvan::ui
