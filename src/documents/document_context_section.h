#pragma once

#include <QJsonObject>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace torvana {

class ViewportTracker;

// Who a document is addressed to and the notes printed on it. On the desktop a titled
// section card of icon rows; on narrower windows an info card of label and value rows,
// optionally headed by the recipient with buttons to call or write to them. Shows
// nothing when there is nothing to show.
class DocumentContextSection : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        QJsonObject document;
        // Notes markup to show; "" leaves the notes out.
        QString notes;
        // Opens the linked customer; empty without one.
        std::function<void()> onOpenCustomer;
        // Handset look: head the card with the recipient and title it "Empfänger".
        bool showRecipientHeader = false;
        // The linked customer's number to call, "" without one.
        QString phone;
    };

    explicit DocumentContextSection(Options options, QWidget *parent = nullptr);

    // The card shown now, absent when there is nothing to show.
    QWidget *card() const { return m_card; }
    bool showsDesktopLook() const;

private:
    void rebuild();
    QWidget *buildDesktop();
    QWidget *buildHandset();
    void writeEmail();

    Options m_options;
    QVBoxLayout *m_column;
    QWidget *m_card = nullptr;
    ViewportTracker *m_viewport;
};

} // namespace torvana
