/*
 * Shows the crate as a tree of boards, their channels and the channels' numeric parameters in a
 * tool window, and lets the operator drag a parameter node out of it. SysTree turns its mouse and
 * drag events into signals; frmPlotAdd's handlers note the selected node at a press, start a drag
 * on a left-button move over a parameter node, and move a drop highlight while the drag passes
 * over the tree. ShowPicker keeps a single picker in a static QPointer, building the tree at load
 * and reporting a failed build instead of showing the window. SysTree::Drag blocks in QDrag::exec,
 * so the drag-over and drop handlers run while it is still inside the move handler.
 */
#include "plots/frmPlotAdd.h"

#include "forms/Failure.h"
#include "forms/Twips.h"
#include "plots/PickerImages.h"

#include <HVPowerSupply/identity.h>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace voltaryx::plots {
namespace {

const QString kCaption = QStringLiteral("Plot add ...");
// The tag of parameter nodes; isParameterNode compares against it, so it is the only mark of a
// node that may be dragged.
const QString kParameterTag = QStringLiteral("Par");
// ofTree accepts a drag source only if it carries this object name, so the tree must keep it.
const QString kTreeName = QStringLiteral("tvSysTree");
// What a drag of a parameter node carries; the graph windows read the node itself.
const QString kNodeMime = QStringLiteral("application/x-voltaryx-parameter-node");

// Design client area (twips).
constexpr int kClientWidth = 2325;
constexpr int kClientHeight = 4215;

} // namespace

// SysTree --------------------------------------------------------------------

SysTree::SysTree(QWidget *parent) : QTreeWidget(parent)
{
	setObjectName(kTreeName);
	setHeaderHidden(true);
	setColumnCount(1);
	setSelectionMode(QAbstractItemView::SingleSelection);
	setIconSize(QSize(kPickerImageSide, kPickerImageSide));
	// Drops are taken from this tree only (the drop-on-the-tree rules).
	setAcceptDrops(true);
	// Drops in an item view arrive through its viewport, so the viewport has to accept them as
	// well as the tree.
	viewport()->setAcceptDrops(true);
}

QVariant SysTree::Tag(const QTreeWidgetItem *node)
{
	// A null node yields an invalid QVariant, so isParameterNode(nullptr) is false.
	return node ? node->data(0, Qt::UserRole) : QVariant();
}

void SysTree::setTag(QTreeWidgetItem *node, const QVariant &tag)
{
	node->setData(0, Qt::UserRole, tag);
}

bool SysTree::isParameterNode(const QTreeWidgetItem *node)
{
	const QVariant tag = Tag(node);
	// Board and channel nodes carry int16 numbers, so only a string tag equal to "Par" counts.
	return tag.typeId() == QMetaType::QString && tag.toString() == kParameterTag;
}

QTreeWidgetItem *SysTree::SelectedItem() const
{
	const QList<QTreeWidgetItem *> selected = selectedItems();
	// With SingleSelection there is at most one selected item.
	return selected.isEmpty() ? nullptr : selected.first();
}

void SysTree::setDragIcon(const QPixmap &icon)
{
	drag_icon_ = icon;
	// drag_ is a QPointer and reads null once the drag object is gone; then only the image for
	// later drags changes.
	if (drag_) {
		drag_->setPixmap(icon);
		drag_->setDragCursor(icon, Qt::IgnoreAction);
	}
}

void SysTree::setDropHighlight(QTreeWidgetItem *node)
{
	// Re-marking the same node would change nothing.
	if (node == drop_highlight_)
		return;
	if (drop_highlight_) {
		// Empty roles bring back the view's default colours instead of fixing new ones.
		drop_highlight_->setData(0, Qt::BackgroundRole, QVariant());
		drop_highlight_->setData(0, Qt::ForegroundRole, QVariant());
	}
	drop_highlight_ = node;
	if (node) {
		node->setBackground(0, palette().brush(QPalette::Highlight));
		node->setForeground(0, palette().brush(QPalette::HighlightedText));
	}
}

QPixmap SysTree::nodeImage(const QTreeWidgetItem *node) const
{
	const QFontMetrics metrics(node->font(0));
	const int gap = 4;
	const QString text = node->text(0);
	// Icon, a 4-pixel gap, the text and 2 spare pixels: a text 50 pixels wide gives
	// kPickerImageSide + 56.
	const int width = kPickerImageSide + gap + metrics.horizontalAdvance(text) + 2;
	const int height = std::max(kPickerImageSide, metrics.height());
	QPixmap image(width, height);
	image.fill(Qt::transparent);
	QPainter painter(&image);
	// Centres the icon vertically; the offset is 0 when the icon is taller than the text.
	painter.drawPixmap(0, (height - kPickerImageSide) / 2, node->icon(0).pixmap(kPickerImageSide));
	painter.setFont(node->font(0));
	painter.setPen(palette().color(QPalette::Text));
	painter.drawText(QRect(kPickerImageSide + gap, 0, width, height), Qt::AlignLeft | Qt::AlignVCenter, text);
	return image;
}

void SysTree::Drag()
{
	QTreeWidgetItem *node = SelectedItem();
	auto *data = new QMimeData;
	// The payload is the node's text in UTF-8, or empty when nothing is selected.
	data->setData(kNodeMime, node ? node->text(0).toUtf8() : QByteArray());
	auto *drag = new QDrag(this); // the drag's source is this tree
	drag->setMimeData(data);
	drag->setPixmap(drag_icon_);
	drag_ = drag;
	// mouseMoveEvent compares this counter before and after its signal to learn whether a handler
	// started a drag.
	++drags_started_;
	const QPointer<SysTree> self(this);
	// Blocks until drop or cancel; this tree's drag-move and drop events arrive during the call.
	drag->exec(Qt::CopyAction);
	// A drop handler may have closed the picker while the drag ran.
	if (self)
		drag->deleteLater();
}

void SysTree::mousePressEvent(QMouseEvent *event)
{
	// The tree selects the node under the pointer first, as a tree control does.
	QTreeWidget::mousePressEvent(event);
	press_position_ = event->position().toPoint();
	// Emitted after the base press has selected the node, so tvSysTree_MouseDown reads the new
	// selection.
	Q_EMIT MouseDown(event->button());
}

void SysTree::mouseMoveEvent(QMouseEvent *event)
{
	const QPoint position = event->position().toPoint();
	// While a button is held, a move counts once the pointer has left the
	// press by the platform's drag distance: a click's jitter is not a move.
	// The tree's own drag selection is not run for it either.
	if (event->buttons() != Qt::NoButton &&
	    (position - press_position_).manhattanLength() < QApplication::startDragDistance())
		return;
	// If a handler ran a drag, the drag has already taken the press, and the tree's own move
	// handling is skipped.
	const int drags = drags_started_;
	Q_EMIT MouseMove(event->buttons(), position);
	if (drags_started_ == drags)
		QTreeWidget::mouseMoveEvent(event);
}

void SysTree::dragEnterEvent(QDragEnterEvent *event)
{
	// Ignoring foreign drags means no move or drop events follow for them.
	if (event->source() == this)
		event->acceptProposedAction();
	else
		event->ignore();
}

void SysTree::dragMoveEvent(QDragMoveEvent *event)
{
	Q_EMIT DragOver(event->source(), event->position().toPoint());
	event->acceptProposedAction();
}

void SysTree::dropEvent(QDropEvent *event)
{
	Q_EMIT DragDrop(event->source(), event->position().toPoint());
	event->acceptProposedAction();
}

// frmPlotAdd -----------------------------------------------------------------

frmPlotAdd::frmPlotAdd(forms::PowerSupply &h) : tvSysTree(new SysTree), h_(h), ImageList1_(drawPickerImages())
{
	// A tool window with only a title and a close button.
	setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
	setWindowTitle(kCaption);
	setClientSize(kClientWidth, kClientHeight);
	// The tree always fills the client area.
	auto *layout = new QVBoxLayout(client());
	layout->setContentsMargins(0, 0, 0, 0);
	layout->addWidget(tvSysTree);

	connect(tvSysTree, &SysTree::MouseDown, this, &frmPlotAdd::tvSysTree_MouseDown);
	connect(tvSysTree, &SysTree::MouseMove, this, &frmPlotAdd::tvSysTree_MouseMove);
	connect(tvSysTree, &SysTree::DragOver, this, &frmPlotAdd::tvSysTree_DragOver);
	connect(tvSysTree, &SysTree::DragDrop, this, &frmPlotAdd::tvSysTree_DragDrop);
}

frmPlotAdd::~frmPlotAdd() = default;

frmPlotAdd *frmPlotAdd::ShowPicker(forms::PowerSupply &h, QWidget *owner)
{
	// The program's one picker while it is open.
	static QPointer<frmPlotAdd> picker;
	// Null when no picker was made yet or the last one was destroyed; then a fresh one is built.
	if (!picker) {
		auto loading = std::make_unique<frmPlotAdd>(h);
		// Form_Load stores a build failure in load_failure_ instead of throwing, and it is checked
		// here.
		loading->load();
		if (loading->load_failure_) {
			try {
				// Rethrown only to obtain the std::exception for the report; `loading` destroys
				// the unused window on return.
				std::rethrow_exception(loading->load_failure_);
			} catch (const std::exception &failure) {
				forms::ReportFailure(
				    owner, QStringLiteral("The list of the crate's boards and parameters could not be read."),
				    QStringLiteral("Check the connection to the crate, then choose \"Add ...\" again."), failure,
				    kCaption, forms::MsgIcon::Critical);
			}
			return nullptr;
		}
		// Ownership leaves the unique_ptr; the static QPointer tracks the window from here on.
		picker = loading.release();
	}
	picker->Show();
	return picker;
}

frmPlotAdd *frmPlotAdd::ofTree(const QObject *source)
{
	const auto *tree = qobject_cast<const SysTree *>(source);
	if (tree == nullptr || tree->objectName() != kTreeName)
		return nullptr;
	// window() is the top-level widget; the cast gives nullptr if the tree sits in another kind of
	// window.
	return qobject_cast<frmPlotAdd *>(tree->window());
}

QPixmap frmPlotAdd::ListImages(int Index) const
{
	// Numbered from 1: ListImages(1) is ImageList1_[0]; at() throws std::out_of_range outside 1 to
	// 4.
	return ImageList1_.at(static_cast<std::size_t>(Index - 1));
}

void frmPlotAdd::Form_Load()
{
	try {
		buildTree();
	} catch (const std::exception &) {
		load_failure_ = std::current_exception();
	}
}

void frmPlotAdd::buildTree()
{
	const forms::CrateMap map = h_.GetCrateMap({.NrOfSlots = true, .NrOfChArray = true, .ModelArray = true});
	// Built apart and handed to the tree whole, so that a failure leaves it empty.
	std::vector<std::unique_ptr<QTreeWidgetItem>> boards;
	// Slots run 0 to NrOfSlots − 1; a slot with an empty model name has no board node.
	for (std::int16_t slot = 0; slot < map.NrOfSlots; ++slot) {
		const QString model = map.ModelArray.value(slot);
		if (model.isEmpty())
			continue;
		auto board = std::make_unique<QTreeWidgetItem>(QStringList{model});
		SysTree::setTag(board.get(), slot);
		board->setIcon(0, ListImages(kBoardImage));
		QFont bold = board->font(0);
		bold.setBold(true);
		board->setFont(0, bold);

		const auto slot_index = static_cast<std::size_t>(slot);
		// A slot past the end of NrOfChArray gets no channel nodes.
		const std::int16_t channels = slot_index < map.NrOfChArray.size() ? map.NrOfChArray[slot_index] : 0;
		for (std::int16_t ch = 0; ch < channels; ++ch) {
			// Channel and parameter nodes are owned by the board item, so they go with it if a
			// later read throws.
			auto *channel = new QTreeWidgetItem(board.get(), QStringList{h_.ChannelName(slot, ch)});
			SysTree::setTag(channel, ch);
			channel->setIcon(0, ListImages(kChannelImage));
			for (const QString &name : h_.ParametersNames(slot, ch)) {
				// Any throwing property read stops the whole build, leaving the tree empty.
				if (h_.ParameterProperty<std::int16_t>(slot, name, QStringLiteral("Type"), ch) != tenvolt::hvNumeric)
					continue;
				auto *parameter = new QTreeWidgetItem(channel, QStringList{name});
				SysTree::setTag(parameter, kParameterTag);
				parameter->setIcon(0, ListImages(kParameterImage));
			}
		}
		boards.push_back(std::move(board));
	}
	for (auto &board : boards) {
		QTreeWidgetItem *node = board.release();
		// Each board is released to the tree only after every slot was read.
		tvSysTree->addTopLevelItem(node);
		// Expanded after insertion, since expanding needs the item to be in a view.
		node->setExpanded(true);
	}
}

void frmPlotAdd::tvSysTree_MouseDown(Qt::MouseButton)
{
	// Kept even when it is null or not a parameter node; the move handler checks it.
	drag_node_ = tvSysTree->SelectedItem();
}

void frmPlotAdd::tvSysTree_MouseMove(Qt::MouseButtons Button, QPoint)
{
	// Only the left button alone counts; moves with no button reach here too and are refused.
	if (Button != Qt::LeftButton || !SysTree::isParameterNode(drag_node_))
		return;
	// Set before the drag, since tvSysTree_DragOver acts only when it is true and runs inside
	// Drag().
	in_drag_ = true;
	tvSysTree->setDragIcon(tvSysTree->nodeImage(drag_node_));
	tvSysTree->Drag();
}

void frmPlotAdd::tvSysTree_DragOver(QObject *, QPoint position)
{
	if (in_drag_)
		tvSysTree->setDropHighlight(tvSysTree->itemAt(position));
}

void frmPlotAdd::tvSysTree_DragDrop(QObject *, QPoint)
{
	// The target is the last node marked by tvSysTree_DragOver.
	QTreeWidgetItem *target = tvSysTree->DropHighlight();
	// Dropped back on the dragged node, or on one of the same text: nothing changes.
	if (target != nullptr && drag_node_ != nullptr && target->text(0) == drag_node_->text(0))
		return;
	// A drop on a node of the same text returns above and leaves the mark and in_drag_ as they
	// are.
	tvSysTree->setDropHighlight(nullptr);
	in_drag_ = false;
}

} // namespace voltaryx::plots
