#pragma once

// The texts the sync engine shows for cloud failures, and the reader of a
// record's payload bytes. Errors are cloud errors (`CloudError`, numbered as
// the cloud service numbers them) or anything else that was thrown.

#include "platform/cloud/cloud_record.h"
#include "platform/cloud/cloud_setup_text.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace qvl {

// A record refused because the server's schema is not deployed: a cloud
// error 12, 15 or 19 whose description and own text, lower-cased, contain
// "production schema".
bool isProductionSchemaError(const std::exception& error);

// Why uploads wait for the server to be set up (localised).
QString serverSetupText(bool throughFolder = false);

// The problem text of a failure while doing `operation` ("uploading a
// change"); none for failures the status shows by itself (network, busy,
// cancelled, not signed in).
std::optional<QString> syncErrorText(const std::exception& error, const QString& operation,
                                     const QString& containerIdentifier, bool throughFolder = false);

// The account line's text for a failed account question. Through a shared
// folder a network failure is the folder not being reachable, not the
// internet.
QString accountErrorText(const std::exception& error, const QString& containerIdentifier,
                         bool throughFolder = false);

// The description of any error: a program error's detail, else its what().
// A change the backend keeps refusing for now and tries again only after a
// long while: the item named by its title where one is known, with why and
// how often it is tried.
QString heldBackChangeText(const std::optional<QString>& title, double retrySeconds, bool throughFolder);

QString errorDescription(const std::exception& error);

} // namespace qvl
