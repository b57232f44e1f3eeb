#pragma once
// Receiver of change notifications: every screen and the main window. The change
// listener asks each open form for this interface and hands it the name of every
// server table that changed.
#include <QObject>
#include <QString>

class IRefreshable {
public:
    virtual ~IRefreshable() = default;
    virtual void RefreshFor(const QString &ATable) = 0;
};

#define IRefreshable_iid "{7B3C1A94-2E4D-4C7F-9A61-8D5F0B2E13C7}"
Q_DECLARE_INTERFACE(IRefreshable, IRefreshable_iid)
