#include "ui/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "core/columns.h"
#include "core/data_texts.h"
#include "core/duplicate_table.h"
#include "core/job_frame.h"
#include "core/job_runner.h"
#include "core/numbers.h"
#include "io/import_export.h"
#include "io/merge_split.h"
#include "ops/carrier_table_file.h"
#include "ops/operation_table.h"
#include "platform/available_memory.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "ui/about_window.h"
#include "ui/artwork.h"
#include "ui/desktop.h"
#include "ui/edit_filters.h"
#include "ui/links.h"
#include "ui/list_items.h"
#include "ui/memory_check.h"
#include "ui/path_box.h"
#include "ui/program_font.h"
#include "ui/spaced_check_box.h"
#include "ui/system_paths.h"
#include "ui/virtual_list.h"

namespace quorvan::ui {
namespace {

QString fromUtf8(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QString fromGbk(TextView gbkText) {
  return QString::fromStdString(platform::gbkToUtf8Lossy(gbkText));
}

// A line as the user reads it: UTF-8 lines as they are (a byte that is not UTF-8 shows as U+FFFD).
QString textOfLine(TextView line, Encoding encoding) {
  if (encoding == Encoding::Utf8) return QString::fromUtf8(line.data(), qsizetype(line.size()));
  return fromGbk(line);
}

// A box for data texts takes every character: UTF-8 lines hold them all, and a job on GBK lines
// refuses a text that GBK cannot hold, with a message, when it starts.
void takesAnyCharacter(QLineEdit* box) {
  if (box != nullptr) box->setValidator(nullptr);
}

std::optional<Text> toGbk(const QString& text) { return platform::utf8ToGbk(text.toStdString()); }

// "description|pattern|description|pattern" (patterns joined by ";") in Qt's form,
// "description (pattern pattern);;...".
QString qtFilter(TextView gbkFilter) {
  const QStringList parts = fromGbk(gbkFilter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters.append(QStringLiteral("%1 (%2)").arg(parts[i], patterns));
  }
  return filters.join(QStringLiteral(";;"));
}

// The open dialogs of import, merge and comparison offer every file after the text files.
QString withAllFiles(const QString& filter) {
  return filter.isEmpty() ? QStringLiteral("所有文件 (*)")
                          : filter + QStringLiteral(";;所有文件 (*)");
}

// Settings keys.
const QString kDataFolderKey = QStringLiteral("files/dataFolder");
const QString kWindowSizeKey = QStringLiteral("window/size");
const QString kMaximizedKey = QStringLiteral("window/maximized");

// The room a window manager's frame takes around the window, before the window is shown and
// its real frame is known.
constexpr QSize kFrameAllowance(16, 40);

// The name of a page of "选择夹2": "空格", then the page's number.
QString pageName(int page) { return page == 0 ? QStringLiteral("空格") : QString::number(page); }

// A button whose caption is longer than the button is wide goes on over several lines, as
// "显示上一次被剔除数据" must.
class WrappingButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(rect().adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextWordWrap, text());
  }
};

}  // namespace

// What the window does for its host, on the window thread.
class MainWindow::Side final : public WindowSide {
 public:
  explicit Side(MainWindow& window) : window_(window) {}

  // A data box's text that GBK cannot hold reads as empty; jobs read data boxes through
  // controlTextIn, and dispatch refuses a job whose texts its lines' encoding cannot hold.
  Text controlText(std::string_view formName) override {
    return controlTextIn(formName, Encoding::Gbk).value_or(Text());
  }
  std::optional<Text> controlTextIn(std::string_view formName, Encoding encoding) override {
    auto* box = window_.control<QLineEdit>(formName);
    if (box == nullptr) return Text();
    // A path is the system's bytes, whatever the lines' encoding.
    if (isPathBox(*box)) return pathsIn(*box);
    if (encoding == Encoding::Utf8) return box->text().toStdString();
    return toGbk(box->text());
  }
  bool isChecked(std::string_view formName) override {
    auto* button = window_.control<QAbstractButton>(formName);
    return button != nullptr && button->isChecked();
  }
  void setControlText(std::string_view formName, TextView text) override {
    if (auto* box = window_.control<QLineEdit>(formName)) {
      if (isPathBox(*box)) {
        setPaths(*box, text);
      } else {
        box->setText(fromGbk(text));
      }
    }
    // A job says on its page what it used (the mobile filter, its carrier table).
    if (auto* label = window_.control<QLabel>(formName)) label->setText(fromGbk(text));
  }
  void setEnabled(std::string_view formName, bool enabled) override {
    if (QWidget* widget = window_.control(formName)) widget->setEnabled(enabled);
    // Every frame holds "开始处理": its state is the state of the store.
    if (formName == kStartButton) window_.onJobControls(enabled);
  }
  // The bar has one source, the job's progress value that the timer reads; a job calls this
  // just after setting that value to `position`, to have it shown now.
  void setProgressBar(int32_t) override { window_.onProgressTimer(); }
  void clearItems() override { window_.list_->clearItems(); }
  void setItemCount(int32_t count) override { window_.list_->setItemCount(count); }
  void showMessage(TextView text, MessageIcon icon) override {
    window_.desktop_.showMessage(&window_, fromGbk(text), icon);
  }
  void showJobMessage(TextView text, MessageIcon icon, TextView folder,
                      std::function<void()> dismissed) override {
    // The bar says what the job says: done means full, before the message covers it.
    window_.onProgressTimer();
    MessageAction action;
    if (!folder.empty()) {
      action.label = QStringLiteral("打开文件夹");
      action.run = [&window = window_, path = Text(folder)] {
        if (!window.desktop_.openUrl(folderUrl(path)))
          window.refuse(QStringLiteral("注意：无法打开文件夹：") + shownPath(path));
      };
    }
    window_.desktop_.showModelessMessage(&window_, fromGbk(text), icon, std::move(dismissed),
                                         action);
  }
  std::optional<Text> chooseFile(const FileDialogRequest& request) override {
    std::optional<Text> chosen =
        window_.runFileDialog(request, std::exchange(window_.pendingImport_, std::nullopt));
    // The file to import: refused here, before the job reads a byte or the undo history
    // changes, when it would not fit; else the lines as they are become the step to undo.
    if (chosen && !request.save) {
      if (std::optional<QString> refusal = importRefusal(*chosen)) {
        window_.refuse(*refusal);
        return std::nullopt;
      }
      window_.keepUndo(StepKind::Replaces);
    }
    // A job's dialog chooses the file to import or to export to.
    if (chosen) {
      window_.rememberDataFile(qtPath(*chosen));
      if (request.save) window_.writeTarget_ = shownPath(*chosen);
    }
    return chosen;
  }
  Text userDataFolder() override {
    return systemPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
  }

 private:
  MainWindow& window_;
};

MainWindow::MainWindow(EngineState& state, Desktop& desktop)
    : state_(state),
      desktop_(desktop),
      history_([] { return platform::availableMemoryBudget(); }),
      side_(std::make_unique<Side>(*this)),
      host_(std::make_unique<WindowHost>(*side_)) {
  // The window gives the engine paths as the system's bytes, as the batch tool does: a name
  // that GBK cannot hold is opened all the same, and messages show it as the terminal would.
  platform::takePathsAsSystemBytes(true);
  setWindowTitle(fromUtf8(kWindowTitle));
  setWindowIcon(ui::windowIcon());
  setFont(programFont());
  buildListView();
  buildControls();
  buildMenu();
  initDuplicateTable(state_.duplicates);
  sizeToScreen();

  timer_ = new QTimer(this);
  timer_->setObjectName(fromUtf8(kProgressTimer));
  timer_->setInterval(500);
  connect(timer_, &QTimer::timeout, this, &MainWindow::onProgressTimer);
  timer_->start();
}

MainWindow::~MainWindow() {
  // Jobs still running find the window gone: their calls return at once. host_ then waits
  // for them, before the objects they use are released.
  timer_->stop();
  host_->shutDown();
  desktop_.dismissAll();
  // A job thread is counted from before it starts until its last step, so none is missed.
  host_->waitForJobs([this] { return state_.gate.idle(); });
}

void MainWindow::buildListView() {
  list_ = new VirtualList();
  list_->create(this, kListPlace.x, kListPlace.y, kListPlace.width, kListPlace.height);
  list_->insertColumn(-1, QStringLiteral("ID"), 70);
  list_->insertColumn(-1, QStringLiteral("Data"), 1000);
  list_->setFullRowSelect(true, true);
  list_->setSingleSelection(true, true);
  list_->setRightClickHandler([this] { showListMenu(); });
  list_->setContextKeyHandler([this] { showListMenuAtSelection(); });
  // One local file at a time, as "导入" takes it, and not while a job runs.
  list_->setDropHandler(
      [this](const QList<QUrl>& urls) {
        return urls.size() == 1 && urls.front().isLocalFile() && !state_.gate.busy();
      },
      [this](const QList<QUrl>& urls) { importFile(urls.front().toLocalFile()); });
  list_->setItemTextHandler([this](ListItemRequest& request, char* buffer) {
    fillListItem(state_.store.workingLines, request, buffer, state_.store.encoding);
  });
}

void MainWindow::remember(QWidget* widget, std::string_view formName) {
  widget->setObjectName(fromUtf8(formName));
  controls_.emplace(std::string(formName), widget);
}

QWidget* MainWindow::control(std::string_view formName) const {
  auto found = controls_.find(formName);
  return found == controls_.end() ? nullptr : found->second;
}

int MainWindow::currentPage() const { return settingsTabs_->currentIndex(); }

QWidget* MainWindow::makeControl(QWidget* parent, const ControlSpec& placed) {
  QWidget* widget = nullptr;
  const QString caption = fromUtf8(placed.caption);
  switch (placed.kind) {
    case ControlKind::Label:
    case ControlKind::RedLabel:
    case ControlKind::WrappedLabel: {
      auto* label = new QLabel(caption, parent);
      if (placed.kind == ControlKind::RedLabel) {
        QPalette red = label->palette();
        red.setColor(QPalette::WindowText, QColor(255, 0, 0));
        label->setPalette(red);
      }
      if (placed.kind == ControlKind::WrappedLabel) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      }
      widget = label;
      break;
    }
    case ControlKind::Edit: {
      auto* box = new QLineEdit(parent);
      applyInput(*box, placed.input);
      // Paths of many files to merge can be long; typed boxes keep Qt's usual limit.
      if (placed.input == Input::ReadOnly) box->setMaxLength(INT_MAX);
      widget = box;
      break;
    }
    case ControlKind::Button:
      if (parent->fontMetrics().horizontalAdvance(caption) > placed.width - 8) {
        widget = new WrappingButton(caption, parent);
      } else {
        widget = new QPushButton(caption, parent);
      }
      break;
    case ControlKind::CheckBox:
      if (SpacedCheckBox::hasSpaceRuns(caption)) {
        widget = new SpacedCheckBox(caption, parent);
      } else {
        widget = new QCheckBox(caption, parent);
      }
      break;
    case ControlKind::Separator: {
      auto* line = new QFrame(parent);
      line->setFrameShape(QFrame::VLine);
      line->setFrameShadow(QFrame::Sunken);
      widget = line;
      break;
    }
  }
  widget->setGeometry(placed.x, placed.y, placed.width, placed.height);
  remember(widget, placed.formName);
  return widget;
}

void MainWindow::buildControls() {
  progress_ = new QProgressBar(this);
  progress_->setGeometry(kProgressPlace.x, kProgressPlace.y, kProgressPlace.width,
                         kProgressPlace.height);
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  remember(progress_, kProgressBar);

  auto* group = new QGroupBox(this);
  group->setGeometry(kOperationGroupPlace.x, kOperationGroupPlace.y, kOperationGroupPlace.width,
                     kOperationGroupPlace.height);
  remember(group, kOperationGroup);
  for (const ControlSpec& placed : operationGroupControls()) makeControl(group, placed);
  takesAnyCharacter(control<QLineEdit>(kDelimiterBoxName));

  settingsTabs_ = new QStackedWidget(this);
  settingsTabs_->setGeometry(kSettingsTabsPlace.x, kSettingsTabsPlace.y, kSettingsTabsPlace.width,
                             kSettingsTabsPlace.height);
  remember(settingsTabs_, kSettingsTabs);
  for (const Panel* settings : settingsPanels()) {
    auto* sheet = new QWidget(settingsTabs_);
    sheet->setObjectName(pageName(settings->page));
    auto* panel = new QGroupBox(sheet);
    panel->setGeometry(kPanelPlace.x, kPanelPlace.y, kPanelPlace.width, kPanelPlace.height);
    remember(panel, settings->formName);
    for (const ControlSpec& placed : settings->controls) {
      QWidget* made = makeControl(panel, placed);
      if (isDataBox(*settings, placed)) takesAnyCharacter(qobject_cast<QLineEdit*>(made));
    }
    settingsTabs_->addWidget(sheet);
  }
  settingsTabs_->setCurrentIndex(0);

  status_ = new QLabel(this);
  status_->setGeometry(kStatusPlace.x, kStatusPlace.y, kStatusPlace.width, kStatusPlace.height);
  status_->setObjectName(QStringLiteral("状态"));

  // The radio buttons, each bringing up its operation's page.
  for (const OperationDescriptor* operation : operationTable()) {
    const RadioButton& button = operation->radio;
    auto* radio = new QRadioButton(fromUtf8(button.caption), group);
    radio->setGeometry(button.place.x, button.place.y, button.place.width, button.place.height);
    remember(radio, button.formName);
    const int page = operation->panel->page;
    connect(radio, &QRadioButton::clicked, this, [this, page] { showSettingsPage(page); });
  }

  connect(control<QPushButton>(kStartButton), &QPushButton::clicked, this,
          &MainWindow::startOperation);
  for (size_t i = 0; i < fileJobTable().size(); ++i) {
    connect(control<QPushButton>(fileJobTable()[i].button), &QPushButton::clicked, this,
            [this, i] { startFileJob(i); });
  }
  // The "打开" buttons of the pages, each filling its box.
  for (const Panel* panel : settingsPanels()) {
    for (const ControlSpec& placed : panel->controls) {
      if (placed.browse == Browse::None) continue;
      const Browse browse = placed.browse;
      const std::string_view box = placed.fills;
      makePathBox(*control<QLineEdit>(box));
      connect(control<QPushButton>(placed.formName), &QPushButton::clicked, this,
              [this, browse, box] { chooseForBox(browse, box); });
    }
  }
  connect(control<QCheckBox>(kCustomModeBox), &QCheckBox::toggled, this,
          &MainWindow::onCustomPrefixToggled);
  chainTabOrder();
}

void MainWindow::chainTabOrder() {
  // The list, the delimiter and the files; then the operation and the page it brings up (hidden
  // pages are passed over); then the buttons that run it. The radio buttons are one stop, as
  // Qt makes an exclusive group once one of them has had the focus; the group is entered at
  // its top left.
  std::vector<const RadioButton*> radios;
  for (const OperationDescriptor* operation : operationTable()) radios.push_back(&operation->radio);
  std::stable_sort(radios.begin(), radios.end(), [](const RadioButton* a, const RadioButton* b) {
    return std::pair(a->place.x, a->place.y) < std::pair(b->place.x, b->place.y);
  });
  std::vector<QWidget*> chain{list_, control(kDelimiterBoxName), control(kImportButton),
                              control(kExportButton)};
  for (const RadioButton* radio : radios) chain.push_back(control(radio->formName));
  for (const Panel* panel : settingsPanels()) {
    for (const ControlSpec& placed : panel->controls) chain.push_back(control(placed.formName));
  }
  chain.push_back(control(kStartButton));
  chain.push_back(control(kRemovedLinesButton));
  std::erase_if(chain, [](QWidget* widget) { return widget->focusPolicy() == Qt::NoFocus; });
  for (size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

void MainWindow::buildMenu() {
  menu_ = new QMenu(this);
  menu_->setObjectName(fromUtf8(kListMenu));
  remove_ = menu_->addAction(QStringLiteral("删除此项"), this, &MainWindow::deleteSelectedLine);
  menu_->addSeparator();
  QAction* copy = menu_->addAction(QStringLiteral("复制数据"), this, &MainWindow::copySelectedLine);
  // Their keys work while the list has the focus; in an edit box they keep their usual meaning.
  remove_->setShortcut(QKeySequence(Qt::Key_Delete));
  copy->setShortcuts(QKeySequence::Copy);
  for (QAction* action : {remove_, copy}) {
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    list_->addAction(action);
  }
  menu_->addAction(QStringLiteral("查找文本"), this, &MainWindow::showFilterPage);
  menu_->addSeparator();
  clear_ = menu_->addAction(QStringLiteral("清空数据"), this, &MainWindow::clearLines);
  menu_->addSeparator();
  menu_->addAction(QStringLiteral("查询新版本"), this, &MainWindow::openDownloadPage);
  menu_->addAction(QStringLiteral("关于此软件"), this, &MainWindow::showAbout);
  // Undo and redo, at the end so that the menu's first items stay where the hand knows them.
  // Their keys work anywhere in the window but in an edit box, which keeps its own undo.
  menu_->addSeparator();
  undo_ = menu_->addAction(QStringLiteral("撤销"), this, &MainWindow::undo);
  redo_ = menu_->addAction(QStringLiteral("重做"), this, &MainWindow::redo);
  undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  redo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
  for (QAction* action : {undo_, redo_}) {
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
  }
  updateActions();
}

bool MainWindow::startFileJob(size_t index) {
  if (state_.gate.busy()) return false;
  const std::string_view button = fileJobTable()[index].button;
  writing_ = button == kExportButton         ? Writing::Export
             : button == kRemovedLinesButton ? Writing::RemovedLines
                                             : Writing::Nothing;
  writeTarget_.clear();
  const bool started = startJob(state_, *host_, fileJobTable()[index].steps);
  if (!started) onJobControls(true);
  return started;
}

void MainWindow::startOperation() {
  if (state_.gate.busy()) return;
  const auto table = operationTable();
  const auto checked = std::find_if(table.begin(), table.end(), [this](const auto* operation) {
    return side_->isChecked(operation->radio.formName);
  });
  if (checked != table.end()) {
    // Before anything is kept or changed: a step that would not fit is not begun.
    if (std::optional<QString> refusal = operationRefusal(**checked, state_.store, *host_)) {
      refuse(*refusal);
      return;
    }
    if ((*checked)->kind == OperationKind::SplitExport) {
      if (!mayReplaceParts()) return;
      writing_ = Writing::Split;
      writeTarget_ = control<QLineEdit>(kSplitFolderBox)->text();
    } else {
      keepUndo((*checked)->undo);
    }
  }
  dispatchOperation(state_, *host_, table);
  // Refused, or run here on the window thread: the step is over.
  if (!state_.gate.busy()) onJobControls(true);
}

void MainWindow::keepUndo(StepKind kind) {
  if (history_.recordBefore(state_.store, kind)) {
    showStatus({});
  } else {
    showStatus(QStringLiteral("注意：内存不足，这一步不保留撤销，此前的操作也无法再撤销。"));
  }
  updateActions();
}

void MainWindow::onJobControls(bool enabled) {
  if (enabled) {
    history_.settle(state_.store);
    writing_ = Writing::Nothing;
    updateTitle();
  }
  updateActions();
}

void MainWindow::updateActions() {
  if (undo_ == nullptr) return;
  const bool idle = !state_.gate.busy();
  // A running job would ignore them: they wait until it is done.
  remove_->setEnabled(idle);
  clear_->setEnabled(idle);
  undo_->setEnabled(idle && history_.canUndo());
  redo_->setEnabled(idle && history_.canRedo());
}

void MainWindow::updateTitle() {
  const Text& path = state_.store.lastImportedPath;
  const QString title = fromUtf8(kWindowTitle);
  setWindowTitle(path.empty() ? title
                              : shownPath(fileNameOf(path)) + QStringLiteral(" - ") + title);
}

void MainWindow::showStatus(const QString& text) { status_->setText(text); }

QString MainWindow::statusText() const { return status_->text(); }

void MainWindow::showLines() {
  list_->clearItems();
  list_->setItemCount(state_.store.workingLines.count());
}

void MainWindow::undo() {
  stepThroughHistory(&UndoHistory::undo, QStringLiteral("已撤销上一步。"));
}

void MainWindow::redo() { stepThroughHistory(&UndoHistory::redo, QStringLiteral("已重做。")); }

void MainWindow::stepThroughHistory(bool (UndoHistory::*step)(LineStore&), const QString& done) {
  if (state_.gate.busy()) return;
  list_->clearItems();
  const bool stepped = (history_.*step)(state_.store);
  showLines();
  if (stepped) showStatus(done);
  updateTitle();
  updateActions();
}

QString MainWindow::dataFolder() { return desktop_.setting(kDataFolderKey).toString(); }

void MainWindow::rememberDataFile(const QString& path) {
  desktop_.setSetting(kDataFolderKey, QFileInfo(path).absolutePath());
}

bool MainWindow::mayReplaceParts() {
  const int32_t parts = integerInBox(*host_, kSplitPartsBox);
  const Text folder = host_->controlText(kSplitFolderBox);
  if (parts <= 0 || folder.empty() || state_.store.workingLines.count() < parts) return true;
  const TextView name = fileNameOf(state_.store.lastImportedPath);
  for (int32_t part = 1; part <= parts; ++part) {
    const Text path = platform::joinPath(folder, numberToText(part) + "_" + Text(name));
    if (!platform::fileExists(path)) continue;
    return desktop_.askYesNo(
        this, QStringLiteral("%1 等分割导出的文件已经存在。\n要替换它们吗？").arg(shownPath(path)),
        Answer::No);
  }
  return true;
}

void MainWindow::layoutControls() {
  const int wider = width() - kWindowWidth;
  const int taller = height() - kWindowHeight;
  // The list gives up height first, and only so far.
  const int listHeight = std::max(kListMinimumHeight, kListPlace.height + taller);
  const int below = listHeight - kListPlace.height;
  list_->setGeometry(kListPlace.x, kListPlace.y, kListPlace.width + wider, listHeight);
  progress_->setGeometry(kProgressPlace.x, kProgressPlace.y + below, kProgressPlace.width + wider,
                         kProgressPlace.height);
  const auto place = [below](QWidget* widget, const Place& at) {
    widget->move(at.x, at.y + below);
  };
  place(control(kOperationGroup), kOperationGroupPlace);
  place(settingsTabs_, kSettingsTabsPlace);
  status_->setGeometry(kStatusPlace.x, kStatusPlace.y + below,
                       std::max(0, kStatusPlace.width + wider), kStatusPlace.height);
}

void MainWindow::sizeToScreen() {
  const QRect area = desktop_.availableArea(this);
  QSize wanted = desktop_.setting(kWindowSizeKey).toSize();
  if (!wanted.isValid()) wanted = QSize(kWindowWidth, kWindowHeight);
  const QSize room = (area.size() - kFrameAllowance).expandedTo(QSize(1, 1));
  // Narrower than its own width the settings would be cut: only a narrower screen makes it so.
  const int leastHeight = kWindowHeight - kListPlace.height + kListMinimumHeight;
  const QSize least(std::min(kWindowWidth, room.width()), std::min(leastHeight, room.height()));
  setMinimumSize(least);
  resize(wanted.boundedTo(room).expandedTo(least));
  // At its own place when it fits there, else as near as the screen allows.
  const QPoint last(area.right() + 1 - width() - kFrameAllowance.width(),
                    area.bottom() + 1 - height() - kFrameAllowance.height());
  move(std::clamp(50, area.left(), std::max(area.left(), last.x())),
       std::clamp(50, area.top(), std::max(area.top(), last.y())));
  if (desktop_.setting(kMaximizedKey).toBool()) setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::keepOnScreen() {
  if (isMaximized() || isFullScreen()) return;
  const QRect area = desktop_.availableArea(this);
  const QRect frame = frameGeometry();
  if (area.isEmpty() || area.contains(frame)) return;
  const QSize border = frame.size() - size();
  resize(size().boundedTo(area.size() - border).expandedTo(minimumSize()));
  const QRect now = frameGeometry();
  move(std::clamp(now.left(), area.left(), std::max(area.left(), area.right() + 1 - now.width())),
       std::clamp(now.top(), area.top(), std::max(area.top(), area.bottom() + 1 - now.height())));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutControls();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (keptOnScreen_) return;
  keptOnScreen_ = true;
  // The frame is known once the window manager has put the window up.
  QTimer::singleShot(200, this, &MainWindow::keepOnScreen);
}

bool MainWindow::importFile(const QString& path) {
  const auto jobs = fileJobTable();
  const auto import = std::find_if(jobs.begin(), jobs.end(), [](const FileJobEntry& job) {
    return job.button == kImportButton;
  });
  if (state_.gate.busy() || import == jobs.end()) return false;
  // Absolute, as a dialog gives it: the split parts and the export's question use the path.
  pendingImport_ = QFileInfo(path).absoluteFilePath();
  rememberDataFile(*pendingImport_);
  if (startFileJob(size_t(import - jobs.begin()))) return true;
  pendingImport_.reset();
  return false;
}

void MainWindow::showSettingsPage(int page) {
  if (page >= 0 && page < settingsTabs_->count()) settingsTabs_->setCurrentIndex(page);
  // The carrier table is read when the filter starts; the page says which one that will be.
  if (page == kFilterMobileNumbersOperation.panel->page) {
    const Text path = carrierTableFileInForce({}, side_->userDataFolder());
    control<QLabel>(kCarrierTableLabel)->setText(fromGbk(carrierTableCaption(path)));
  }
}

void MainWindow::onProgressTimer() {
  progress_->setValue(std::clamp(state_.store.progress(), 0, 100));
}

void MainWindow::refuse(const QString& text) {
  desktop_.showMessage(this, text, MessageIcon::Error);
}

std::optional<Text> MainWindow::runFileDialog(const FileDialogRequest& request,
                                              std::optional<QString> answer) {
  dialog_.save = request.save;
  if (request.filter) dialog_.filter = *request.filter;
  if (request.defaultExtension) dialog_.defaultExtension = *request.defaultExtension;
  for (;;) {
    const QString filter = qtFilter(dialog_.filter);
    FileDialogSpec placed{dialog_.save, dialog_.save ? filter : withAllFiles(filter),
                          dialog_.fileName, dataFolder()};
    std::optional<QString> chosen =
        answer ? std::exchange(answer, std::nullopt) : desktop_.chooseFile(this, placed);
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    QString path = *chosen;
    if (dialog_.save && !dialog_.defaultExtension.empty() &&
        !QFileInfo(path).fileName().contains(QLatin1Char('.'))) {
      path += QLatin1Char('.') + fromGbk(dialog_.defaultExtension);
    }
    dialog_.fileName = path;
    Text bytes = systemPath(path);
    // Answering No goes back to the dialog, as a file dialog's own question does.
    if (!dialog_.save || mayReplace(bytes)) return bytes;
  }
}

bool MainWindow::mayReplace(const Text& path) {
  // Asked here, after the extension is added, so that the name actually written is the one
  // asked about. Devices and pipes are written, not replaced.
  if (!platform::pathExists(path) || platform::isDirectory(path) || platform::isStream(path)) {
    return true;
  }
  const Text& imported = state_.store.lastImportedPath;
  const bool isImported = !imported.empty() && platform::sameFileTarget(path, imported);
  const QString question =
      isImported ? QStringLiteral(
                       "%1 是导入数据的原文件，替换后原文件的内容将无法恢复。\n确定要替换它吗？")
                 : QStringLiteral("%1 已经存在。\n要替换它吗？");
  return desktop_.askYesNo(this, question.arg(shownPath(path)), Answer::No);
}

void MainWindow::chooseTextFile(std::string_view targetBox) {
  FileDialogRequest request;
  request.save = false;
  request.filter = textFileFilter();
  if (std::optional<Text> path = runFileDialog(request)) side_->setControlText(targetBox, *path);
}

void MainWindow::chooseForBox(Browse browse, std::string_view targetBox) {
  switch (browse) {
    case Browse::TextFile:
      chooseTextFile(targetBox);
      break;
    case Browse::TextFiles:
      chooseTextFiles(targetBox);
      break;
    case Browse::Folder:
      chooseFolder(targetBox);
      break;
    case Browse::None:
      break;
  }
}

void MainWindow::chooseTextFiles(std::string_view targetBox) {
  const QStringList chosen =
      desktop_.chooseFiles(this, QStringLiteral("请选择一个或多个文件"),
                           withAllFiles(qtFilter(textFileFilter())), dataFolder());
  if (chosen.isEmpty()) return;
  Text joined;
  for (const QString& chosenPath : chosen) {
    const Text path = systemPath(chosenPath);
    // "|" separates the paths in the box; a name holding one would be cut in two.
    if (path.find('|') != Text::npos) {
      refuse(QStringLiteral("注意：文件名含有“|”，无法合并：") + shownPath(path));
      return;
    }
    if (!joined.empty()) joined += '|';
    joined += path;
  }
  side_->setControlText(targetBox, joined);
}

void MainWindow::chooseFolder(std::string_view targetBox) {
  const QString folder =
      desktop_.chooseFolder(this, QStringLiteral("选择一个欲导出到的文件夹"),
                            dataFolder().isEmpty() ? QDir::homePath() : dataFolder());
  side_->setControlText(targetBox, systemPath(folder));
}

void MainWindow::onCustomPrefixToggled(bool ticked) {
  for (std::string_view name : kCarrierBoxes) {
    auto* box = control<QCheckBox>(name);
    box->setEnabled(!ticked);
    if (ticked) box->setChecked(false);
  }
}

void MainWindow::showListMenu() { menu_->popup(QCursor::pos()); }

void MainWindow::showListMenuAtSelection() {
  if (menu_->isVisible()) return;
  const int row = list_->selectedIndex();
  if (row >= 0) list_->ensureVisible(row);
  const QRect rect = list_->rowRect(row);
  // Just below the selected row, where its text begins; at the list's corner without one.
  const QPoint at =
      rect.isEmpty() ? QPoint(0, 0) : QPoint(list_->columnWidth(0), rect.bottom() + 1);
  menu_->popup(list_->viewport()->mapToGlobal(at));
}

void MainWindow::deleteSelectedLine() {
  // A running job may be reading or changing the lines.
  if (state_.gate.busy()) return;
  LineList& lines = state_.store.workingLines;
  const int row = list_->selectedIndex();
  if (row < 0 || lines.empty() || row >= lines.count()) return;
  list_->clearItems();
  history_.recordDeletion(state_.store, row + 1);
  lines.removeAt(row + 1);
  list_->setItemCount(lines.count());
  showStatus({});
  updateActions();
  const double beyond = double(lines.count()) - (double(row) + 15.0);
  list_->ensureVisible(beyond > 0.0000001 ? row + 15 : row);
  list_->selectItem(row);
}

void MainWindow::copySelectedLine() {
  const LineList& lines = state_.store.workingLines;
  const int row = list_->selectedIndex();
  if (row < 0 || lines.empty() || row >= lines.count()) return;
  desktop_.setClipboardText(textOfLine(lines.at(row + 1), state_.store.encoding));
}

void MainWindow::showFilterPage() { showSettingsPage(kFilterLinesOperation.panel->page); }

void MainWindow::clearLines() {
  if (state_.gate.busy()) return;
  list_->clearItems();
  // The lines go into the undo step as they are, with nothing copied.
  history_.clearInto(state_.store);
  showStatus({});
  updateActions();
}

QString MainWindow::closeQuestion() const {
  const QString question = QStringLiteral("确定关闭程序？");
  // The job is ended with the program: what it was writing is not written, and the old file
  // stays as it was.
  const QString target = QDir::toNativeSeparators(writeTarget_);
  switch (state_.gate.busy() ? writing_ : Writing::Nothing) {
    case Writing::Export:
      return question + (target.isEmpty()
                             ? QStringLiteral("\n正在导出的文件将不会写出。")
                             : QStringLiteral("\n正在导出的文件 %1 将不会写出。").arg(target));
    case Writing::RemovedLines:
      return question + QStringLiteral("\n被剔除数据的文件将不会写出。");
    case Writing::Split:
      return question + QStringLiteral("\n分割导出的文件将不会写出到 %1。").arg(target);
    case Writing::Nothing:
      break;
  }
  return question;
}

void MainWindow::openDownloadPage() { desktop_.openUrl(fromUtf8(kDownloadPage)); }

void MainWindow::showAbout() {
  AboutWindow about(this, desktop_);
  desktop_.runModal(about);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (closing_) return event->accept();
  if (!desktop_.askYesNo(this, closeQuestion(), Answer::Yes)) {
    event->ignore();
    return;
  }
  closing_ = true;
  desktop_.setSetting(kMaximizedKey, isMaximized());
  desktop_.setSetting(kWindowSizeKey, isMaximized() ? normalGeometry().size() : size());
  timer_->stop();
  host_->shutDown();
  desktop_.dismissAll();
  event->accept();
  emit closed();
}

}  // namespace quorvan::ui
