/*
 * Builds labels and fills pickers for the export sheets, with options matched by their data and
 * not by their text.
 */
#include "views/entries/export/sheet_parts.h"

#include "ui/kit_style.h"

#include <QComboBox>
#include <QLabel>
#include <QStandardItemModel>

namespace qvl::sheet_parts {

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // By default a label guesses whether its text is rich text, so a name holding tags would be
    // shown as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* caption(const QString& text, double zoom, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(kit::font(kit::captionSize, zoom));
    // The colour comes from the parent's palette, so the parent must not be null.
    kit::setTextColor(label, kit::secondaryText(parent->palette()));
    return label;
}

void addOption(QComboBox* box, const QString& text, const QVariant& data)
{
    box->addItem(text, data);
}

void addSectionHeading(QComboBox* box, const QString& text)
{
    box->addItem(text);
    if (auto* model = qobject_cast<QStandardItemModel*>(box->model())) {
        QStandardItem* item = model->item(box->count() - 1);
        item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
}

void selectData(QComboBox* box, const QVariant& data)
{
    // findData() gives -1 when nothing matches, and that index clears the choice.
    box->setCurrentIndex(box->findData(data));
}

} // namespace qvl::sheet_parts
