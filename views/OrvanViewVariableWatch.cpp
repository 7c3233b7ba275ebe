/*
 * Shows watched expressions with their latest results in a three-column tree and lets the user
 * edit, delete, copy and re-evaluate them. A result enters through one of the result setters, is
 * stored by deliver in the entry of each matching row, and is drawn by updateItem along with its
 * child rows. In the other direction, an edited expression passes through slotItemChanged, which
 * requests an evaluation by signal. Items and m_entries must grow and shrink together, because a
 * row number indexes both. Apart from a paste, the view writes its items under a guard, so that
 * slotItemChanged reacts to user input alone.
 */
#include "views/OrvanViewVariableWatch.h"

#include "app/theme/Theme.h"
#include "views/WatchValueTexts.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// Type texts of the kinds up to NoValue, failure texts of the others; shared by both views and
// filled by the first one, in the language loaded at that time.
QString typeTexts[ResultKind::Count];

// While the view writes its own items, their change signals are no edits of the user's.
class ItemWriteGuard
{
public:
    // A depth instead of a flag lets guards nest: when an inner one ends, the count falls from 2
    // to 1 and the outer one still holds.
    explicit ItemWriteGuard(int &depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~ItemWriteGuard() { --m_depth; }
    // A copy would lower the depth a second time for a single increment.
    ItemWriteGuard(const ItemWriteGuard &) = delete;
    ItemWriteGuard &operator=(const ItemWriteGuard &) = delete;

private:
    int &m_depth;
};

// The editable flag also tells top-level rows from child rows in slotPaste,
// slotItemSelectionChanged and slotItemDoubleClicked.
constexpr Qt::ItemFlags rowFlags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
constexpr Qt::ItemFlags childFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

bool isFifo(int kind)
{
    return kind == ResultKind::FifoOfByte || kind == ResultKind::FifoOfWord || kind == ResultKind::FifoOfLong;
}

// The child Value texts of a row: one per character of a string, one per element of a fifo.
QStringList childValues(const WatchEntry &entry, int base)
{
    QStringList values;
    if (entry.kind == ResultKind::String) {
        for (char byte : entry.data)
            values << WatchValueTexts::characterText(byte, base);
    } else if (isFifo(entry.kind)) {
        // fifoText puts a space after each element, so "1 2 " splits into "1", "2" and an empty
        // part, at which the loop stops.
        const QStringList parts = WatchValueTexts::fifoText(entry.data, entry.kind, base).split(QLatin1Char(' '));
        for (const QString &part : parts) {
            if (part.isEmpty())
                break;
            values << part;
        }
    }
    return values;
}

} // namespace

OrvanViewVariableWatch::OrvanViewVariableWatch(QWidget *parent, bool quickWatch)
    : QTreeWidget(parent)
    , m_quickWatch(quickWatch)
{
    // The table is static, so a second view finds the Byte text in place and leaves the table
    // alone.
    if (typeTexts[ResultKind::Byte].isEmpty())
        initTypeTexts();
    applyStyle();
    setColumnCount(3);
    setHeaderLabels({tr("Expression"), tr("Value"), tr("Type")});
    setColumnWidth(0, 150);
    setColumnWidth(1, 160);
    setColumnWidth(2, 60);
    // Editing starts solely through slotItemDoubleClicked, which confines it to the Expression
    // column; the editable flag alone would cover Value and Type too.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Single cells can be selected, so one row may turn up several times in the selected indexes;
    // slotDelete and slotCopy have to allow for that.
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setContextMenuPolicy(Qt::CustomContextMenu);

    struct ActionSetup
    {
        QAction *action;
        QString text;
        const char *icon;
        QKeySequence shortcut;
        void (OrvanViewVariableWatch::*slot)();
    };
    const ActionSetup setups[] = {
        {&m_refreshAction, tr("Refresh"), ":icons/16x16/refresh.png", QKeySequence(Qt::CTRL + Qt::Key_R),
         &OrvanViewVariableWatch::slotRefresh},
        {&m_deleteAction, tr("Delete"), ":icons/16x16/delete.png", QKeySequence::Delete,
         &OrvanViewVariableWatch::slotDelete},
        {&m_clearAction, tr("Clear"), nullptr, QKeySequence(), &OrvanViewVariableWatch::slotClear},
        {&m_showAsDecimalAction, tr("Show as decimal"), ":icons/16x16/showInDecimal.png", QKeySequence(),
         &OrvanViewVariableWatch::slotShowAsDecimal},
        {&m_showAsHexadecimalAction, tr("Show as hexadecimal"), ":icons/16x16/showInHex.png", QKeySequence(),
         &OrvanViewVariableWatch::slotShowAsHexadecimal},
        {&m_copyAction, tr("Copy"), ":icons/16x16/copy.png", QKeySequence::Copy, &OrvanViewVariableWatch::slotCopy},
        {&m_pasteAction, tr("Paste"), ":icons/16x16/paste.png", QKeySequence::Paste,
         &OrvanViewVariableWatch::slotPaste},
        {&m_evaluateStringAction, tr("Evaluate string"), ":icons/16x16/evaluateString.png", QKeySequence(),
         &OrvanViewVariableWatch::slotEvaluateString},
    };
    for (const ActionSetup &setup : setups) {
        setup.action->setText(setup.text);
        if (setup.icon)
            setup.action->setIcon(Theme::icon(QLatin1String(setup.icon), QString()));
        if (!setup.shortcut.isEmpty()) {
            setup.action->setShortcut(setup.shortcut);
            // The shortcut applies only while the focus is in the widget that holds the action, so
            // the same keys in two views do not compete.
            setup.action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(setup.action, &QAction::triggered, this, setup.slot);
    }
    m_menu.addActions({&m_refreshAction, &m_deleteAction, &m_clearAction});
    m_menu.addSeparator();
    m_menu.addActions({&m_showAsDecimalAction, &m_showAsHexadecimalAction});
    m_menu.addSeparator();
    m_menu.addActions({&m_copyAction, &m_pasteAction});
    m_menu.addSeparator();
    m_menu.addAction(&m_evaluateStringAction);
    // Being in the menu is not enough for a shortcut to work while the tree has the focus. Copy
    // and Paste are not added here since keyPressEvent handles their keys.
    addAction(&m_deleteAction);
    addAction(&m_refreshAction);

    connect(this, &QWidget::customContextMenuRequested, this, &OrvanViewVariableWatch::slotProvideContextMenu);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &OrvanViewVariableWatch::slotItemDoubleClicked);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &OrvanViewVariableWatch::slotItemSelectionChanged);
    connect(this, &QTreeWidget::itemChanged, this, &OrvanViewVariableWatch::slotItemChanged);
    // The change signal is already connected here; the guard inside addEmptyRow keeps the new row
    // from being taken for an edit.
    addEmptyRow();
    // Nothing is selected yet, so this call disables Copy, Delete and Paste from the start.
    slotItemSelectionChanged();
}

void OrvanViewVariableWatch::initTypeTexts()
{
    // The position of a text is its ResultKind value, so the order must follow that enumeration.
    // The empty text belongs to NoValue and separates type names from failure texts.
    const QString texts[ResultKind::Count] = {
        QStringLiteral("byte"),
        QStringLiteral("word"),
        QStringLiteral("long"),
        QStringLiteral("real"),
        QStringLiteral("string"),
        QStringLiteral("fifo of byte"),
        QStringLiteral("fifo of word"),
        QStringLiteral("fifo of long"),
        QString(),
        tr("<no such value>"),
        tr("<variable not initialized>"),
        tr("<wrong security code>"),
        tr("<index overflow>"),
        tr("<syntax error in expression>"),
        tr("<undefined symbol %1>"),
    };
    std::copy(std::begin(texts), std::end(texts), std::begin(typeTexts));
}

// Does not check the range; updateItem calls it only for kinds from 0 to NoValue.
QString OrvanViewVariableWatch::typeText(int kind)
{
    return typeTexts[kind];
}

// A kind beyond the table is no value that the view could name.
QString OrvanViewVariableWatch::failureText(int kind, const QString &argument)
{
    // Negative kinds fail this test as well and get the NoSuchValue text.
    const bool known = kind > ResultKind::NoValue && kind < ResultKind::Count;
    const QString text = typeTexts[known ? kind : int(ResultKind::NoSuchValue)];
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    // QString::arg warns when a text has no placeholder, hence the test before it.
    return text.contains(placeholder) ? text.arg(argument) : text;
}

// Menu entry and shortcut share this action, so both are switched. An edited expression still
// requests its evaluation through slotItemChanged.
void OrvanViewVariableWatch::setRefreshEnabled(bool enabled)
{
    m_refreshAction.setEnabled(enabled);
}

void OrvanViewVariableWatch::applyStyle()
{
    const int lighter = Theme::isDark() ? 120 : 108;
    setStyleSheet(QStringLiteral("QTreeWidget{show-decoration-selected: 0; selection-color: %1; outline: 0;}"
                                 "QTreeWidget::item{outline: 0;}"
                                 "QTreeWidget::item:hover {background-color: %2;}"
                                 "QTreeWidget::item:selected {background-color: %3;}"
                                 "QTreeWidget::item:!selected {outline: 0;}")
                      .arg(Theme::highlightedTextColor().name(), Theme::highlightColor().lighter(lighter).name(),
                           Theme::highlightColor().name()));
    ItemWriteGuard guard(m_writingItems);
    // The iterator visits child rows too. Each item returns to the plain text colour, which also
    // removes the marks of changed and obsolete values until the next result.
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        setItemColour(*it, Theme::textColor());
}

void OrvanViewVariableWatch::setItemColour(QTreeWidgetItem *item, const QColor &colour)
{
    for (int column = 0; column < 3; ++column)
        item->setForeground(column, colour);
}

// Stores a result in every row with this expression, as the user may have entered it more than
// once; fill sets the fields that suit the kind. Without a match, row -1 stands for the last row.
// With entries "a", "b" and the empty one, a result for "a" goes to row 0, while one for "c" fills
// row 2 and updateItem then appends a new empty row.
template <typename Fill>
void OrvanViewVariableWatch::deliver(const QString &expression, Fill fill, const QString &argument)
{
    // An empty expression names the input row, which no result may fill.
    if (expression.isEmpty())
        return;
    QVector<int> rows;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).expression == expression)
            rows << i;
    }
    if (rows.isEmpty()) {
        rows << -1;
        // The quick watch keeps one expression, so a different one replaces all its content; the
        // last row that -1 refers to is then row 0.
        if (m_quickWatch) {
            {
                ItemWriteGuard guard(m_writingItems);
                clear();
                m_entries.clear();
            }
            addEmptyRow();
        }
    }
    for (int row : rows) {
        // Starting from a blank entry keeps no data of an earlier result of another kind.
        WatchEntry entry;
        entry.expression = expression;
        fill(entry);
        // The entry must be stored before updateItem runs, which reads it to build the child rows
        // and may append another entry, so that the last one is no longer the same.
        m_entries[row < 0 ? m_entries.size() - 1 : row] = entry;
        updateItem(row, expression, WatchValueTexts::valueText(entry, m_displayBase), entry.kind, argument);
    }
}

// Carries integers and failures alike: for a kind above NoValue the value is not shown, and
// argument replaces the placeholder of the failure text, if it has one.
void OrvanViewVariableWatch::setResult(const QString &expression, int value, int kind, const QString &argument)
{
    deliver(
        expression,
        [&](WatchEntry &entry) {
            entry.value = value;
            entry.kind = kind;
        },
        argument);
}

void OrvanViewVariableWatch::setRealResult(const QString &expression, double value)
{
    deliver(
        expression,
        [&](WatchEntry &entry) {
            entry.realValue = value;
            entry.kind = ResultKind::Real;
        },
        QString());
}

// Length, maximum length and offset are not used. Latin-1 gives one byte per character, from which
// childValues makes one child row each; characters outside Latin-1 are lost.
void OrvanViewVariableWatch::setStringResult(const QString &expression, const QString &text, int, int, int)
{
    deliver(
        expression,
        [&](WatchEntry &entry) {
            entry.data = text.toLatin1();
            entry.kind = ResultKind::String;
        },
        QString());
}

// The raw bytes are kept so that a change of the display base can format them again.
void OrvanViewVariableWatch::setFifoResult(const QString &expression, const QByteArray &data, int kind)
{
    deliver(
        expression,
        [&](WatchEntry &entry) {
            entry.data = data;
            entry.kind = kind;
        },
        QString());
}

// Redraws one row; a negative row means the last. Its entry must already be in m_entries, since
// the child texts are taken from there.
void OrvanViewVariableWatch::updateItem(int row, const QString &expression, const QString &value, int kind,
                                        const QString &argument)
{
    if (topLevelItemCount() == 0)
        return;
    {
        ItemWriteGuard guard(m_writingItems);
        const int index = row < 0 ? topLevelItemCount() - 1 : row;
        QTreeWidgetItem *item = topLevelItem(index);
        QStringList oldValues;
        // The old child texts are saved before the items are deleted, as addChildren compares
        // against them to mark changes.
        const QList<QTreeWidgetItem *> children = item->takeChildren();
        for (QTreeWidgetItem *child : children) {
            oldValues << child->text(1);
            delete child;
        }
        setItemColour(item, Theme::textColor());
        item->setText(0, expression);
        if (kind >= 0 && kind <= ResultKind::NoValue) {
            // A changed value is marked, a first one is not: going from empty to "5" stays plain,
            // "5" to "7" is coloured, and another "7" is plain again through the reset above. A
            // value that follows a failure text counts as changed.
            if (!item->text(1).isEmpty() && item->text(1) != value)
                item->setForeground(1, Theme::errorColor());
            item->setText(1, value);
            item->setText(2, typeText(kind));
        } else {
            item->setForeground(1, Theme::errorColor());
            item->setText(1, failureText(kind, argument));
            item->setText(2, QLatin1String(""));
        }
        item->setFlags(rowFlags);
        // Failure kinds and plain numbers yield no child values, so such a row ends up without
        // children.
        addChildren(item, childValues(m_entries.at(index), m_displayBase), oldValues);
    }
    // The result has used up the input row, so the watch needs a new one at its end.
    if (row < 0 && !m_quickWatch)
        addEmptyRow();
}

void OrvanViewVariableWatch::addChildren(QTreeWidgetItem *item, const QStringList &values,
                                         const QStringList &oldValues)
{
    if (values.isEmpty())
        return;
    for (int j = 0; j < values.size(); ++j) {
        auto *child = new QTreeWidgetItem(item);
        child->setFlags(childFlags);
        setItemColour(child, Theme::textColor());
        child->setText(0, QStringLiteral("[%1]").arg(j));
        child->setText(1, values.at(j));
        child->setText(2, QStringLiteral(" "));
        // An element beyond the old ones counts as changed only if there were old ones: when "ab"
        // becomes "abc", the third child is marked, but on a first result none is.
        const bool changed = j < oldValues.size() ? values.at(j) != oldValues.at(j) : !oldValues.isEmpty();
        if (changed)
            child->setForeground(1, Theme::errorColor());
    }
    // An item can be expanded only once it has children, so this follows the loop.
    if (m_quickWatch)
        item->setExpanded(true);
}

// Appends an entry and an item in one go, which keeps both lists the same length.
void OrvanViewVariableWatch::addEmptyRow()
{
    ItemWriteGuard guard(m_writingItems);
    m_entries.append(WatchEntry());
    auto *item = new QTreeWidgetItem(this);
    item->setText(0, QLatin1String(""));
    item->setText(1, QString());
    item->setText(2, typeText(ResultKind::NoValue));
    item->setFlags(rowFlags);
}

// The row must exist; item and entry go together, so the rows after it move up by one in both
// lists.
void OrvanViewVariableWatch::removeRow(int row)
{
    ItemWriteGuard guard(m_writingItems);
    delete takeTopLevelItem(row);
    m_entries.remove(row);
}

// Changes colours only; the old values stay readable until updateItem resets the colour of a row
// with its next result.
void OrvanViewVariableWatch::slotSetObsolete()
{
    ItemWriteGuard guard(m_writingItems);
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        setItemColour(*it, Theme::disabledTextColor());
}

void OrvanViewVariableWatch::slotShowAsHexadecimal()
{
    setDisplayBase(16);
}

void OrvanViewVariableWatch::slotShowAsDecimal()
{
    setDisplayBase(10);
}

// Formats the stored results anew instead of converting the shown texts. Colours are left alone,
// so a change of base neither marks a value nor clears a mark. As the shown texts then use the new
// base, updateItem compares like with like.
void OrvanViewVariableWatch::setDisplayBase(int base)
{
    if (m_displayBase == base)
        return;
    ItemWriteGuard guard(m_writingItems);
    m_displayBase = base;
    for (int row = 0; row < topLevelItemCount() && row < m_entries.size(); ++row) {
        const WatchEntry &entry = m_entries.at(row);
        QTreeWidgetItem *item = topLevelItem(row);
        switch (entry.kind) {
        case ResultKind::Byte:
        case ResultKind::Word:
        case ResultKind::Long:
            item->setText(1, WatchValueTexts::integerText(entry.value, entry.kind, base));
            break;
        case ResultKind::Real:
            // Infinity and NaN read the same in both bases, so the text can stay.
            if (std::isfinite(entry.realValue))
                item->setText(1, WatchValueTexts::realText(entry.realValue, base));
            break;
        case ResultKind::String:
        case ResultKind::FifoOfByte:
        case ResultKind::FifoOfWord:
        case ResultKind::FifoOfLong: {
            const QStringList values = childValues(entry, base);
            // Child items are rewritten in place, which keeps their colours and the open or closed
            // state of the row.
            for (int child = 0; child < item->childCount() && child < values.size(); ++child)
                item->child(child)->setText(1, values.at(child));
            // A string's own Value text shows its characters and does not depend on the base; only
            // its children contain numbers.
            if (entry.kind != ResultKind::String)
                item->setText(1, WatchValueTexts::valueText(entry, base));
            break;
        }
        default:
            break;
        }
    }
}

void OrvanViewVariableWatch::slotRefresh()
{
    QVector<QString> expressions;
    for (int row = 0; row < topLevelItemCount(); ++row) {
        const QString expression = topLevelItem(row)->text(0);
        // Skips the input row; an expression entered twice is requested twice.
        if (!expression.isEmpty())
            expressions << expression;
    }
    emit signalRefresh(expressions);
}

void OrvanViewVariableWatch::slotDelete()
{
    // Rows are gathered as numbers first, because removing items changes the selection being read.
    // Cells of child rows are ignored, as children cannot be deleted on their own.
    QVector<int> rows;
    const QModelIndexList cells = selectionModel()->selectedIndexes();
    for (const QModelIndex &cell : cells) {
        if (!cell.parent().isValid())
            rows << cell.row();
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const int inputRow = topLevelItemCount() - 1;
    // Going from the highest row down keeps the remaining numbers valid: with rows 1 and 3,
    // removing 3 first does not move row 1. The watch never gives up its input row, even when it
    // is selected.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (m_quickWatch || *it != inputRow)
            removeRow(*it);
    }
    if (m_quickWatch && m_entries.isEmpty())
        addEmptyRow();
}

void OrvanViewVariableWatch::slotClear()
{
    {
        ItemWriteGuard guard(m_writingItems);
        clear();
        m_entries.clear();
    }
    // Both lists are empty at this point; the watch and the quick watch each need one row to type
    // into.
    addEmptyRow();
}

void OrvanViewVariableWatch::slotItemChanged(QTreeWidgetItem *item, int column)
{
    // Only a change to a top-level expression made outside the view's own writes goes on from
    // here.
    if (m_writingItems || column != 0 || !item || item->parent())
        return;
    const int row = m_quickWatch ? 0 : indexOfTopLevelItem(item);
    if (row < 0 || row >= m_entries.size())
        return;
    const QString expression = item->text(0);
    // Determined before addEmptyRow, which would make another row the last one.
    const bool inputRow = !m_quickWatch && row == m_entries.size() - 1;
    // The new expression must be in the entry before the signal goes out, because deliver finds
    // the row for the answer by it.
    m_entries[row].expression = expression;
    if (!expression.isEmpty()) {
        if (inputRow)
            addEmptyRow();
        // The new input row already exists here, so an answer that arrives during the signal finds
        // the edited row and leaves the empty one alone.
        emit signalRefresh({expression});
    } else if (!inputRow) {
        // Clearing an expression deletes its row. The quick watch has no input row by this
        // reckoning, so it loses its row and gets a blank one.
        removeRow(row);
        if (m_quickWatch && m_entries.isEmpty())
            addEmptyRow();
    }
}

void OrvanViewVariableWatch::slotCopy()
{
    // Collects the selected cells by top-level row, with part 0 for the row itself and part n + 1
    // for child n. Cell [0] of row 2 thus lands in lines[2][1], whatever order the selection lists
    // it in.
    QVector<QStringList> lines;
    const QModelIndexList cells = selectionModel()->selectedIndexes();
    for (const QModelIndex &cell : cells) {
        const bool child = cell.parent().isValid();
        const int line = child ? cell.parent().row() : cell.row();
        const int part = child ? cell.row() + 1 : 0;
        if (lines.size() <= line)
            lines.resize(line + 1);
        QStringList &parts = lines[line];
        while (parts.size() <= part)
            parts << QString();
        parts[part] += cell.data().toString() + QLatin1Char(' ');
    }
    QString text;
    for (const QStringList &parts : qAsConst(lines)) {
        for (const QString &part : parts) {
            if (!part.isEmpty())
                text += part + QLatin1Char('\n');
        }
    }
    text.chop(1);
    // A string may contain NUL characters, and a clipboard format that ends at NUL would cut the
    // text there.
    text.replace(QChar(0), QChar(1));
    QApplication::clipboard()->setText(text.trimmed(), QClipboard::Clipboard);
}

void OrvanViewVariableWatch::slotPaste()
{
    const QList<QTreeWidgetItem *> items = selectedItems();
    const QString text = QApplication::clipboard()->text(QClipboard::Clipboard);
    if (items.size() != 1 || !(items.first()->flags() & Qt::ItemIsEditable) || text.isEmpty())
        return;
    // Deliberately without a guard: the change signal takes the pasted text through
    // slotItemChanged like a typed expression. Whichever cell of the row is selected, the text
    // goes into the Expression column.
    items.first()->setText(0, text);
}

void OrvanViewVariableWatch::slotProvideContextMenu(QPoint position)
{
    m_showAsHexadecimalAction.setEnabled(m_displayBase == 10);
    m_showAsDecimalAction.setEnabled(m_displayBase == 16);
    // In the watch the input row alone is nothing to clear, hence more than one entry.
    m_clearAction.setEnabled(m_quickWatch ? !m_entries.value(0).expression.isEmpty() : m_entries.size() > 1);
    QTreeWidgetItem *item = itemAt(position);
    // Remembered for slotEvaluateString, since popup returns before an entry is chosen. A child
    // row or empty space gives -1 and disables that entry.
    m_contextRow = item && !item->parent() ? indexOfTopLevelItem(item) : -1;
    m_evaluateStringAction.setEnabled(m_contextRow >= 0 && m_contextRow < m_entries.size()
                                      && m_entries.at(m_contextRow).kind == ResultKind::String);
    m_menu.popup(QCursor::pos());
}

void OrvanViewVariableWatch::slotItemSelectionChanged()
{
    m_pasteAction.setEnabled(false);
    const QList<QTreeWidgetItem *> items = selectedItems();
    if (items.isEmpty()) {
        m_copyAction.setEnabled(false);
        m_deleteAction.setEnabled(false);
        return;
    }
    m_copyAction.setEnabled(true);
    // Child rows cannot be deleted, so at least one top-level item must be among the selected
    // ones.
    m_deleteAction.setEnabled(
        std::any_of(items.cbegin(), items.cend(), [](QTreeWidgetItem *item) { return !item->parent(); }));
    m_pasteAction.setEnabled(items.size() == 1 && (items.first()->flags() & Qt::ItemIsEditable)
                             && !QApplication::clipboard()->text(QClipboard::Clipboard).isEmpty());
}

void OrvanViewVariableWatch::slotEvaluateString()
{
    // Rows may have gone since the menu was opened, so the number is checked again.
    if (m_contextRow >= 0 && m_contextRow < m_entries.size())
        emit signalEvaluateString(m_entries.at(m_contextRow).expression);
}

void OrvanViewVariableWatch::slotItemDoubleClicked(QTreeWidgetItem *item, int column)
{
    if (item && column == 0 && (item->flags() & Qt::ItemIsEditable))
        editItem(item, 0);
}

// Takes Ctrl+C before the base class, which would copy just the current cell instead of the whole
// selection.
void OrvanViewVariableWatch::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_C)
        slotCopy();
    else if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_V)
        slotPaste();
    else
        QTreeWidget::keyPressEvent(event);
}

QSize OrvanViewVariableWatch::sizeHint() const
{
    // Two pixels are added to the columns: widths of 150, 160 and 60 give 372.
    int width = 2;
    for (int column = 0; column < columnCount(); ++column)
        width += columnWidth(column);
    return QSize(width, QAbstractScrollArea::sizeHint().height());
}
