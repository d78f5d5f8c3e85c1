#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <tuple>
#include <utility>
#include <variant>

namespace qvl {

// The owner name of zones in the signed-in user's own database.
inline constexpr char cloudDefaultOwnerName[] = "__defaultOwner__";

struct CloudZoneID {
    QString zoneName;
    QString ownerName = QString::fromLatin1(cloudDefaultOwnerName);

    friend bool operator==(const CloudZoneID&, const CloudZoneID&) = default;
    friend bool operator<(const CloudZoneID& a, const CloudZoneID& b)
    {
        return std::tie(a.zoneName, a.ownerName) < std::tie(b.zoneName, b.ownerName);
    }
};

struct CloudRecordID {
    CloudZoneID zone;
    QString recordName;

    friend bool operator==(const CloudRecordID&, const CloudRecordID&) = default;
    friend bool operator<(const CloudRecordID& a, const CloudRecordID& b)
    {
        return std::tie(a.zone, a.recordName) < std::tie(b.zone, b.recordName);
    }
};

// The longest record name, in UTF-8 bytes.
inline constexpr int cloudRecordNameMaxBytes = 255;

// True for a name the database accepts: 1 to 255 UTF-8 bytes, no control
// characters. Anything may appear otherwise ("a/b", ".."): names never
// become paths.
bool isValidCloudRecordName(const QString& name);

// A file attached to a record. On save it is any readable local file; in a
// fetched record it lies inside the backend's own folder.
struct CloudAsset {
    QString filePath;
    friend bool operator==(const CloudAsset&, const CloudAsset&) = default;
};

// One field value. Doubles are always finite.
using CloudValue = std::variant<QByteArray, CloudAsset, QDateTime, qint64, double, QString>;

// The kind name of a value ("bytes", "asset", "date", "int64", "double", "string").
QString cloudValueKind(const CloudValue& value);

struct CloudField {
    QString name;
    CloudValue value;
    friend bool operator==(const CloudField&, const CloudField&) = default;
};

// A record as the database stores it: identity, type, fields in the order
// they were set, and the server's system fields (empty in a record that was
// never saved).
class CloudRecord {
public:
    CloudRecord() = default;
    CloudRecord(CloudRecordID id, QString recordType) : m_id(std::move(id)), m_type(std::move(recordType)) {}

    const CloudRecordID& recordID() const { return m_id; }
    const QString& recordType() const { return m_type; }

    const QList<CloudField>& fields() const { return m_fields; }
    const CloudValue* field(const QString& name) const;
    // Replaces the value of a field that exists (keeping its place) or adds it
    // at the end. A non-finite double is refused (false).
    bool setField(const QString& name, CloudValue value);
    void removeField(const QString& name);

    // System fields: set by the database when it saves the record.
    const QString& changeTag() const { return m_changeTag; }
    const QDateTime& creationDate() const { return m_created; }
    const QDateTime& modificationDate() const { return m_modified; }
    void setSystemFields(QString changeTag, QDateTime created, QDateTime modified)
    {
        m_changeTag = std::move(changeTag);
        m_created = std::move(created);
        m_modified = std::move(modified);
    }

    // On a fetched record only: the change tag of this computer's own save
    // of it that this version was made without, where both were accepted
    // (a backend with no shared check of change tags, such as a folder a
    // file-sync service copies). The own save then lost a conflict that no
    // save was refused for.
    const std::optional<QString>& overlookedOwnTag() const { return m_overlookedOwnTag; }
    void setOverlookedOwnTag(std::optional<QString> tag) { m_overlookedOwnTag = std::move(tag); }
    // With `overlookedOwnTag`: the tag of the latest own save that this
    // version was made on (through others' saves or directly), when it was
    // made on one at all. That save, not the one the own saves started
    // from, is then what both sides changed.
    const std::optional<QString>& ownTagMadeOn() const { return m_ownTagMadeOn; }
    void setOwnTagMadeOn(std::optional<QString> tag) { m_ownTagMadeOn = std::move(tag); }

    // The identity, type and system fields, without the fields, in our own
    // versioned format; `recordFromSystemFields` reads it back.
    QByteArray encodeSystemFields() const;

    friend bool operator==(const CloudRecord&, const CloudRecord&) = default;

private:
    CloudRecordID m_id;
    QString m_type;
    QList<CloudField> m_fields;
    QString m_changeTag;
    QDateTime m_created;
    QDateTime m_modified;
    std::optional<QString> m_overlookedOwnTag;
    std::optional<QString> m_ownTagMadeOn;
};

// Any record the bytes of `encodeSystemFields` describe, whatever its identity;
// nothing unless they read completely.
std::optional<CloudRecord> decodeCloudSystemFields(const QByteArray& bytes);

// The record of saved system fields, with no fields, only when they read
// completely and name exactly `id` and `recordType`; nothing for missing,
// unreadable or foreign bytes.
std::optional<CloudRecord> recordFromSystemFields(const std::optional<QByteArray>& bytes, const CloudRecordID& id,
                                                  const QString& recordType);

} // namespace qvl
