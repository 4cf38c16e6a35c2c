#ifndef VOLTARYX_WIDGETS_WRAPPINGCHECKBOX_H
#define VOLTARYX_WIDGETS_WRAPPINGCHECKBOX_H

#include <QCheckBox>

namespace voltaryx::widgets {

/*
 * A check box whose caption breaks onto further lines at blanks when it is
 * wider than the room beside the box, centred on the box vertically, as a
 * check box of a fixed design size ("Auto Scale" in 855 twips) needs it.
 */
class WrappingCheckBox : public QCheckBox
{
	Q_OBJECT

public:
	explicit WrappingCheckBox(const QString &text, QWidget *parent = nullptr);

protected:
	void paintEvent(QPaintEvent *event) override;
	bool hitButton(const QPoint &pos) const override;
};

} // namespace voltaryx::widgets

#endif
