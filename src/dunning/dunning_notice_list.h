#pragma once

#include "dunning/dunning_entry.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

namespace torvana {

class AppController;

// Dunning notices already created, one card each; the parent loads them and hands in
// what opening a letter or an invoice does.
class DunningNoticeList : public QWidget
{
    Q_OBJECT

public:
    using Options = DunningNoticeListOptions;

    DunningNoticeList(const QList<QJsonObject> &notices, Options options, QWidget *parent = nullptr);
};

} // namespace torvana
