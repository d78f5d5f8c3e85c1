#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace qvl {

// One table of a TEAM MANAGER database read whole: its column names, every
// row as texts (a null value reads as ""), and the columns by lower-cased
// name (the first of two names that lower-case alike wins).
struct MDBTable {
    QString name;
    QStringList columns;
    QList<QStringList> rows;
    QHash<QString, qsizetype> index;

    MDBTable() = default;
    MDBTable(QString name, QStringList columns, QList<QStringList> rows);
};

} // namespace qvl
