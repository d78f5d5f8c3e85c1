#pragma once

// The small controls the report settings sections share: the segmented
// picker, the picker combo box over rows of values, the caption text, the
// "Not at the defaults" mark with its row label, and the flow layout of the
// column grids. Sizes are given at zoom 1 and scaled by the caller's zoom.

#include <QComboBox>
#include <QLayout>
#include <QWidget>

#include <functional>
#include <vector>

class QButtonGroup;
class QLabel;
class QToolButton;

namespace qvl {

// One row of checkable buttons of which exactly one (or, for a stored value
// without a segment, none) is down.
class ReportSegmentedPicker : public QWidget {
    Q_OBJECT
public:
    explicit ReportSegmentedPicker(const QStringList& labels, QWidget* parent = nullptr);

    // The segment texts again (gender words follow the database).
    void setLabels(const QStringList& labels);
    // -1: no segment down. Does not emit.
    void setCurrentIndex(int index);
    int currentIndex() const;
    QToolButton* segment(int index) const;
    int count() const;

Q_SIGNALS:
    void chosen(int index);

private:
    QButtonGroup* m_group;
    std::vector<QToolButton*> m_buttons;
};

// A combo box over rows of values. Rebuilding it keeps its signals quiet; a
// current value no row holds shows no current row (and stays stored).
class ReportPickerCombo : public QComboBox {
    Q_OBJECT
public:
    explicit ReportPickerCombo(QWidget* parent = nullptr);

    template <class Value, class Row>
    void setRows(const std::vector<Row>& rows, const Value& current, std::function<void(const Value&)> choose)
    {
        QStringList labels;
        int currentRow = -1;
        std::vector<Value> values;
        for (const Row& row : rows) {
            if (currentRow < 0 && row.value == current)
                currentRow = int(labels.size());
            labels << row.label;
            values.push_back(row.value);
        }
        m_choose = [values, choose](int i) {
            if (i >= 0 && size_t(i) < values.size())
                choose(values[size_t(i)]);
        };
        rebuild(labels, currentRow);
    }

private:
    void rebuild(const QStringList& labels, int currentRow);

    std::function<void(int)> m_choose;
};

// A caption: plain text, size 10 scaled by the zoom, secondary colour.
QLabel* reportCaptionLabel(const QString& text, double zoom, QWidget* parent);

// The filled dot that marks a setting not at its defaults (7 by 7, scaled).
class ReportDefaultsMark : public QWidget {
    Q_OBJECT
public:
    explicit ReportDefaultsMark(double zoom, QWidget* parent = nullptr);

protected:
    void paintEvent(class QPaintEvent* event) override;
};

// A row label: the title, the mark while not at the defaults, space, and
// the hint as a caption.
class ReportOptionRowLabel : public QWidget {
    Q_OBJECT
public:
    ReportOptionRowLabel(const QString& title, double zoom, QWidget* parent = nullptr);
    void setState(bool notAtDefaults, const QString& hint);

    ReportDefaultsMark* mark() const { return m_mark; }
    QLabel* hint() const { return m_hint; }

private:
    ReportDefaultsMark* m_mark;
    QLabel* m_hint;
};

// Lays its items out left to right in columns at least `minimumColumnWidth`
// wide, as many per line as fit, wrapping to further lines.
class ReportFlowLayout : public QLayout {
public:
    ReportFlowLayout(int minimumColumnWidth, int rowSpacing, QWidget* parent = nullptr);
    ~ReportFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int doLayout(const QRect& rect, bool place) const;

    QList<QLayoutItem*> m_items;
    int m_minimumColumnWidth;
    int m_rowSpacing;
};

} // namespace qvl
