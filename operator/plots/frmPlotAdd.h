#ifndef VOLTARYX_PLOTS_FRMPLOTADD_H
#define VOLTARYX_PLOTS_FRMPLOTADD_H

#include "forms/Form.h"
#include "forms/PowerSupply.h"

#include <QPixmap>
#include <QPointer>
#include <QTreeWidget>
#include <QVariant>

#include <array>
#include <exception>

class QDrag;

namespace voltaryx::plots {

/*
 * The system tree of the plot picker: boards, their channels and the
 * channels' numeric parameters. It is the drag source of the graph windows;
 * the picker window handles its mouse and drag events.
 *
 * A node's tag is kept in its Qt::UserRole data: the slot number of a board
 * node, the channel number of a channel node, the text "Par" of a parameter
 * node.
 */
class SysTree : public QTreeWidget
{
	Q_OBJECT

public:
	explicit SysTree(QWidget *parent = nullptr);

	static QVariant Tag(const QTreeWidgetItem *node);
	static void setTag(QTreeWidgetItem *node, const QVariant &tag);
	/* Whether the node is a parameter node (tag "Par"), the only kind that is dragged. */
	static bool isParameterNode(const QTreeWidgetItem *node);

	/* The selected node, or nullptr. */
	QTreeWidgetItem *SelectedItem() const;

	/*
	 * The image the tree's drags show. A drop target may change it while a
	 * drag runs: the running drag then shows it wherever a drop is refused.
	 */
	QPixmap DragIcon() const { return drag_icon_; }
	void setDragIcon(const QPixmap &icon);

	/*
	 * The node marked as the drop target, or nullptr. Only the picker's
	 * handlers change it, while a drag moves over the tree and at a drop on
	 * it: a drag that leaves the tree leaves the mark where it was.
	 */
	QTreeWidgetItem *DropHighlight() const { return drop_highlight_; }
	void setDropHighlight(QTreeWidgetItem *node);

	/* Runs a drag of the selected node with the drag icon; returns once it is dropped or cancelled. */
	void Drag();

	/* The image the tree makes of a node for a drag: its icon and its text. */
	QPixmap nodeImage(const QTreeWidgetItem *node) const;

Q_SIGNALS:
	void MouseDown(Qt::MouseButton Button);
	void MouseMove(Qt::MouseButtons Button, QPoint position);
	void DragOver(QObject *Source, QPoint position);
	void DragDrop(QObject *Source, QPoint position);

protected:
	void mousePressEvent(QMouseEvent *event) override;
	void mouseMoveEvent(QMouseEvent *event) override;
	void dragEnterEvent(QDragEnterEvent *event) override;
	void dragMoveEvent(QDragMoveEvent *event) override;
	void dropEvent(QDropEvent *event) override;

private:
	QPixmap drag_icon_;
	QTreeWidgetItem *drop_highlight_ = nullptr;
	QPointer<QDrag> drag_;
	int drags_started_ = 0;
	QPoint press_position_;
};

/*
 * The plot picker "Plot add ...": the crate as a tree, from which the
 * operator drags a channel parameter onto a graph window. There is one
 * picker for the whole program (ShowPicker); its tree is built once when it
 * loads and is not refreshed while it is open.
 */
class frmPlotAdd : public forms::Form
{
	Q_OBJECT

public:
	static constexpr int kImageCount = 4;
	/* The images of ImageList1, by number from 1. */
	static constexpr int kParameterImage = 1;
	static constexpr int kNoDropImage = 2;
	static constexpr int kChannelImage = 3;
	static constexpr int kBoardImage = 4;

	explicit frmPlotAdd(forms::PowerSupply &h);
	~frmPlotAdd() override;

	/*
	 * Shows the program's one picker, not modally: loads it (building its
	 * tree) when none is open, else brings the open one to the front
	 * unchanged. When the tree cannot be built, one message over `owner`
	 * says so and no picker opens. Returns the picker, or nullptr.
	 */
	static frmPlotAdd *ShowPicker(forms::PowerSupply &h, QWidget *owner);

	/* The picker window whose tree `source` is, or nullptr. */
	static frmPlotAdd *ofTree(const QObject *source);

	/* Image `Index` (1 to 4) of the picker's image list ImageList1. */
	QPixmap ListImages(int Index) const;

	SysTree *tvSysTree;

	bool InDrag() const { return in_drag_; }
	QTreeWidgetItem *DragNode() const { return drag_node_; }

	/* The handlers of the tree, public so that tests can drive them. */
	void tvSysTree_MouseDown(Qt::MouseButton Button);
	void tvSysTree_MouseMove(Qt::MouseButtons Button, QPoint position);
	void tvSysTree_DragOver(QObject *Source, QPoint position);
	void tvSysTree_DragDrop(QObject *Source, QPoint position);

protected:
	void Form_Load() override;

private:
	void buildTree();

	forms::PowerSupply &h_;
	std::array<QPixmap, kImageCount> ImageList1_;
	bool in_drag_ = false;
	QTreeWidgetItem *drag_node_ = nullptr;
	std::exception_ptr load_failure_;
};

} // namespace voltaryx::plots

#endif
