/*
 * Implements the owner-data list. ColumnModel gives the QHeaderView its sections; the header then
 * supplies each column's position and width, the vertical scroll bar's value is the top row, and
 * paintEvent asks the item-text handler for each visible cell. updateGeometries puts the header in
 * the viewport's top margin, and updateScrollBars sizes both bars from the row count and the
 * header's length, so each change of size, columns or count ends in one of them.
 */
#include "ui/virtual_list.h"

#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gbk.h"

namespace quorvan::ui {

// The columns of the view and nothing else: the header needs a model, and this one has no
// rows, so the header's bookkeeping never grows with the row count.
class ColumnModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& = {}) const override { return 0; }
  // A table model's children have no columns; only the root index reports the titles.
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(titles_.size());
  }
  QVariant data(const QModelIndex&, int) const override { return {}; }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= int(titles_.size())) return {};
    if (role == Qt::DisplayRole) return titles_[size_t(section)];
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
  }

  // The begin/end pair is what makes the header add a section at this index.
  void insert(int index, const QString& title) {
    beginInsertColumns({}, index, index);
    titles_.insert(titles_.begin() + index, title);
    endInsertColumns();
  }
  // No bounds check here; the list checks the index before calling.
  QString title(int index) const { return titles_[size_t(index)]; }
  int count() const { return int(titles_.size()); }

 private:
  std::vector<QString> titles_;
};

VirtualList::VirtualList()
    : columns_(new ColumnModel(this)), header_(new QHeaderView(Qt::Horizontal, this)) {
  header_->setModel(columns_);
  header_->setSectionsClickable(false);
  header_->setHighlightSections(false);
  header_->setStretchLastSection(false);
  header_->setSectionResizeMode(QHeaderView::Interactive);
  header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setFrameShape(QFrame::StyledPanel);
  setFocusPolicy(Qt::StrongFocus);
  verticalScrollBar()->setSingleStep(1);
  // A column's new width changes the header's length, and with it the horizontal range and what is
  // painted.
  connect(header_, &QHeaderView::sectionResized, this, [this] {
    updateScrollBars();
    viewport()->update();
  });
}

VirtualList::~VirtualList() = default;

bool VirtualList::create(QWidget* parent, int left, int top, int width, int height,
                         bool noColumnHeader) {
  // A second call is refused, so the view is placed once.
  if (created_ || parent == nullptr) return false;
  setParent(parent);
  setGeometry(left, top, width, height);
  header_->setVisible(!noColumnHeader);
  created_ = true;
  updateGeometries();
  show();
  return true;
}

int VirtualList::insertColumn(int index, const QString& title, int width) {
  // Any index outside 0 to count, such as -1, becomes an append.
  if (index < 0 || index > columns_->count()) index = columns_->count();
  columns_->insert(index, title);
  header_->resizeSection(index, width);
  updateGeometries();
  return index;
}

int VirtualList::columnCount() const { return columns_->count(); }

QString VirtualList::columnTitle(int index) const {
  return index >= 0 && index < columns_->count() ? columns_->title(index) : QString();
}

int VirtualList::columnWidth(int index) const {
  return index >= 0 && index < columns_->count() ? header_->sectionSize(index) : 0;
}

// A handler given before create is dropped.
void VirtualList::setItemTextHandler(ItemTextHandler handler) {
  if (created_) itemText_ = std::move(handler);
}
void VirtualList::setRightClickHandler(ListEventHandler handler) {
  if (created_) onRightClick_ = std::move(handler);
}
void VirtualList::setContextKeyHandler(ListEventHandler handler) {
  if (created_) onContextKey_ = std::move(handler);
}
void VirtualList::setDropHandler(DropCheck accepts, DropHandler dropped) {
  if (!created_) return;
  acceptsDrop_ = std::move(accepts);
  onDrop_ = std::move(dropped);
  // Drops are switched on only when both the check and the handler are present.
  const bool on = acceptsDrop_ && onDrop_;
  setAcceptDrops(on);
  viewport()->setAcceptDrops(on);
}

// With change false the call only reports the current setting.
bool VirtualList::setFullRowSelect(bool on, bool change) {
  if (change) {
    fullRowSelect_ = on;
    viewport()->update();
  }
  return fullRowSelect_;
}

bool VirtualList::setSingleSelection(bool on, bool change) {
  if (change) singleSelection_ = on;
  return singleSelection_;
}

// A negative count is treated as zero.
void VirtualList::setItemCount(int32_t count) {
  count_ = std::max(count, 0);
  if (selected_ >= count_) selected_ = -1;
  updateScrollBars();
  viewport()->update();
}

void VirtualList::clearItems() {
  count_ = 0;
  selected_ = -1;
  updateScrollBars();
  // The range has already shrunk to 0, but the value is reset explicitly so the next rows start at
  // the top.
  verticalScrollBar()->setValue(0);
  viewport()->update();
}

// In multi-selection mode selected_ may hold a row, but it is never reported.
int VirtualList::selectedIndex() const { return singleSelection_ ? selected_ : -1; }

void VirtualList::selectItem(int row) {
  if (singleSelection_) setSelected(row);
}

void VirtualList::setSelected(int row) {
  // Out-of-range rows leave the current selection unchanged.
  if (row < 0 || row >= count_) return;
  selected_ = row;
  viewport()->update();
}

// Example: top 10, page 5, row 20 sets the top to 16, showing rows 16 to 20 with the row at the
// bottom.
void VirtualList::ensureVisible(int row) {
  if (row < 0 || row >= count_) return;
  const int top = topIndex();
  const int page = std::max(countPerPage(), 1);
  if (row < top) {
    verticalScrollBar()->setValue(row);
  } else if (row > top + page - 1) {
    verticalScrollBar()->setValue(row - page + 1);
  }
}

int VirtualList::topIndex() const { return verticalScrollBar()->value(); }

// Integer division leaves out a partly shown last row.
int VirtualList::countPerPage() const { return viewport()->height() / rowHeight(); }

// At least 16 pixels, even with a small font.
int VirtualList::rowHeight() const { return std::max(fontMetrics().height() + 4, 16); }

int VirtualList::rowAt(int y) const {
  if (y < 0) return -1;
  // Computed in 64 bits so a top row near the int limit plus the rows below cannot overflow before
  // the comparison. Example: top 100, y 45, height 20 gives row 102.
  const int64_t row = int64_t(topIndex()) + y / rowHeight();
  return row < count_ ? int(row) : -1;
}

QRect VirtualList::rowRect(int row) const {
  const int top = topIndex();
  // A row one past the last whole row still gets a rectangle, because it may be partly shown.
  if (row < top || row >= count_ || row - top > viewport()->height() / rowHeight()) return {};
  const int width = std::max(header_->length() - horizontalScrollBar()->value(), 0);
  return QRect(0, (row - top) * rowHeight(), width, rowHeight());
}

QString VirtualList::cellText(int row, int column) const {
  if (row < 0 || row >= count_ || !itemText_) return {};
  // The buffer starts zeroed so a handler that writes nothing yields an empty text.
  char buffer[kItemTextBufferSize] = {};
  // The request asks for GBK; a handler may switch it to UTF-8, and the decoding follows.
  ListItemRequest request{row, column, Encoding::Gbk};
  itemText_(request, buffer);
  // The text ends at the first zero; a handler that fills the whole buffer is cut at its end.
  const std::string_view bytes(buffer, strnlen(buffer, kItemTextBufferSize));
  if (request.encoding == Encoding::Utf8)
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
  return QString::fromStdString(platform::gbkToUtf8Lossy(bytes));
}

void VirtualList::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QPalette& colours = palette();
  const int height = rowHeight();
  // One extra row covers the one cut off at the bottom.
  const int visibleRows = viewport()->height() / height + 1;
  const int top = topIndex();
  const int rowWidth = std::max(header_->length() - horizontalScrollBar()->value(), 0);
  for (int i = 0; i < visibleRows; ++i) {
    const int64_t row = int64_t(top) + i;
    if (row >= count_) break;
    const int y = i * height;
    const bool selected = row == selected_;
    if (selected) {
      const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
      // Without full-row select the highlight covers only column 0, up to its right edge in the
      // viewport.
      const int width = fullRowSelect_ || columns_->count() == 0
                            ? rowWidth
                            : header_->sectionViewportPosition(0) + header_->sectionSize(0);
      painter.fillRect(QRect(0, y, width, height), colours.brush(group, QPalette::Highlight));
      painter.setPen(colours.color(group, QPalette::HighlightedText));
    } else {
      painter.setPen(colours.color(QPalette::Text));
    }
    for (int column = 0; column < columns_->count(); ++column) {
      const int x = header_->sectionViewportPosition(column);
      const int width = header_->sectionSize(column);
      // Columns scrolled wholly out of view are skipped.
      if (x + width < 0 || x > viewport()->width()) continue;
      // Four pixels of padding on each side of the text.
      const QRect cell(x + 4, y, width - 8, height);
      const QString text = painter.fontMetrics().elidedText(cellText(int(row), column),
                                                            Qt::ElideRight, cell.width());
      painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
      // Only the first column's text uses the highlight colour; the rest lie outside the
      // highlight.
      if (selected && !fullRowSelect_) painter.setPen(colours.color(QPalette::Text));
    }
  }
}

void VirtualList::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateGeometries();
}

void VirtualList::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const int row = rowAt(int(event->position().y()));
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
    if (row >= 0) {
      // A press below the last row clears the selection instead.
      setSelected(row);
    } else if (selected_ >= 0) {
      selected_ = -1;
      viewport()->update();
    }
  }
  // The handler runs after the selection has moved, so it sees the clicked row.
  if (event->button() == Qt::RightButton && onRightClick_) onRightClick_();
}

// A double click takes the event and does nothing more.
void VirtualList::mouseDoubleClickEvent(QMouseEvent*) {}

void VirtualList::keyPressEvent(QKeyEvent* event) {
  // The keys of a keyboard's context menu; X11 sends the menu key once more as a context-menu
  // event, which finds the menu already open.
  const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
  const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
  if ((menuKey || shiftF10) && onContextKey_) return onContextKey_();
  // With no rows, the navigation keys are passed on to the scroll area.
  if (count_ == 0) return QAbstractScrollArea::keyPressEvent(event);
  const int page = std::max(countPerPage(), 1);
  // With no selection, moves start from the top row in view.
  const int current = selected_ < 0 ? topIndex() : selected_;
  int target = -1;
  switch (event->key()) {
    case Qt::Key_Up:
      target = current - 1;
      break;
    case Qt::Key_Down:
      // Down with no selection selects that top row instead of skipping past it.
      target = selected_ < 0 ? current : current + 1;
      break;
    case Qt::Key_PageUp:
      target = current - page;
      break;
    case Qt::Key_PageDown:
      target = current + page;
      break;
    case Qt::Key_Home:
      target = 0;
      break;
    case Qt::Key_End:
      target = count_ - 1;
      break;
    default:
      return QAbstractScrollArea::keyPressEvent(event);
  }
  // Example: PageDown from row 95 of 100 with a page of 20 clamps to row 99.
  target = std::clamp(target, 0, count_ - 1);
  setSelected(target);
  ensureVisible(target);
}

void VirtualList::contextMenuEvent(QContextMenuEvent* event) {
  // A right click has opened the menu already, when the button went down.
  if (event->reason() != QContextMenuEvent::Keyboard || !onContextKey_) return event->ignore();
  onContextKey_();
}

namespace {

bool wanted(const QMimeData* data, const DropCheck& accepts) {
  return data != nullptr && data->hasUrls() && accepts && accepts(data->urls());
}

}  // namespace

void VirtualList::dragEnterEvent(QDragEnterEvent* event) {
  if (!wanted(event->mimeData(), acceptsDrop_)) return event->ignore();
  // The files are copied, never moved, from the file manager.
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void VirtualList::dragMoveEvent(QDragMoveEvent* event) {
  if (!wanted(event->mimeData(), acceptsDrop_)) return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void VirtualList::dropEvent(QDropEvent* event) {
  // The check runs again at the drop itself, since the situation may have changed since the drag
  // entered.
  if (!wanted(event->mimeData(), acceptsDrop_) || !onDrop_) return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
  onDrop_(event->mimeData()->urls());
}

void VirtualList::scrollContentsBy(int, int) {
  // Vertical scrolling needs only a repaint, since topIndex reads the bar; the header must follow
  // the horizontal offset.
  header_->setOffset(horizontalScrollBar()->value());
  viewport()->update();
}

void VirtualList::updateGeometries() {
  // A hidden header takes no space above the rows.
  const int headerHeight = header_->isHidden() ? 0 : header_->sizeHint().height();
  setViewportMargins(0, headerHeight, 0, 0);
  const QRect area = viewport()->geometry();
  header_->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
  updateScrollBars();
}

void VirtualList::updateScrollBars() {
  const int page = std::max(countPerPage(), 1);
  verticalScrollBar()->setPageStep(page);
  // Example: 100 rows with 20 per page gives a maximum top of 80, so the last page is full.
  verticalScrollBar()->setRange(0, std::max(count_ - page, 0));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setRange(0, std::max(header_->length() - viewport()->width(), 0));
  header_->setOffset(horizontalScrollBar()->value());
}

}  // namespace quorvan::ui
