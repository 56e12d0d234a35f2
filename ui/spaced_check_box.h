#pragma once
// A check box whose caption leaves room, with runs of spaces, for edit boxes placed over it
// ("长度小于             删除" with the length's box over the spaces). How much room a run
// leaves depends on the font's space: in a face with narrow spaces the words after a run slip
// under the box, in one with wide spaces they run out of the check box. This box draws each
// run as the font sets it, widened where the edit box over it needs, and its caption stays the
// text it was given.
#include <QCheckBox>
#include <vector>

namespace quorvan::ui {

class SpacedCheckBox final : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

  // Whether a caption has runs of spaces to lay out so.
  static bool hasSpaceRuns(const QString& caption);

 protected:
  void paintEvent(QPaintEvent*) override;
  // A click on any word drawn ticks the box, as on a caption the style lays out.
  bool hitButton(const QPoint& position) const override;

 private:
  struct Piece {
    QString text;
    int x;  // in the check box
  };
  // The caption's words and where they are drawn: where the font puts them, or past the edit
  // box of the group that lies over the run of spaces before them, with one space's room.
  std::vector<Piece> pieces() const;
};

}  // namespace quorvan::ui
