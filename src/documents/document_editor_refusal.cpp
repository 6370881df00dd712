/*
 * Tests a JSON record for a usable numeric id and builds a static notice page, with a way back,
 * for a record without one. The two functions do not call each other, so the caller has to test
 * first and choose the page itself. The texts are composed before the page is constructed and do
 * not change afterwards.
 */
#include "documents/document_editor_refusal.h"

#include "kit/empty_state.h"
#include "kit/icons.h"
#include "kit/page_top_bar.h"
#include "kit/theme_tokens.h"

#include <QJsonValue>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace torvana {

namespace {

// A plain page in the page background: a top bar to go back and the note.
class RefusedDocumentEditorPage : public QWidget
{
public:
    RefusedDocumentEditorPage(const QString &title, const QString &message, const QString &key)
    {
        setObjectName(key + QStringLiteral("-editor-refused"));
        setAccessibleName(title);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *bar = new PageTopBar(title, QString(), this);
        bar->addBackButton(this);
        column->addWidget(bar);
        auto *content = new QVBoxLayout;
        content->setContentsMargins(16, 16, 16, 16);
        auto *note =
            new EmptyState(IconKind::errorOutline, QStringLiteral("Bearbeiten nicht möglich"), message, this);
        note->setObjectName(key + QStringLiteral("-editor-refused-note"));
        content->addWidget(note);
        content->addStretch(1);
        column->addLayout(content, 1);
    }

protected:
    // Fills the whole widget on every repaint; the child widgets paint over it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), colors::pageBackground);
    }
};

} // namespace

bool isEditableStoredDocument(const QJsonObject &record)
{
    const QJsonValue id = record.value(QStringLiteral("id"));
    // A missing "id" and a string such as "12" are both refused here, without conversion.
    if (!id.isDouble())
        return false;
    const double value = id.toDouble();
    // Above 2^53 a double cannot hold every whole number, so a larger id could stand for its
    // neighbour. 12.5 fails because its floor is 12.
    return value >= 1 && value <= 9007199254740992.0 && std::floor(value) == value;
}

QWidget *createRefusedDocumentEditorPage(const QString &noun, bool feminine, const QString &key)
{
    const QString title = noun + QStringLiteral(" bearbeiten");
    const QString message = (feminine ? QStringLiteral("Diese ") : QStringLiteral("Dieses ")) + noun +
                            QStringLiteral(" kann nicht bearbeitet werden: Die Antwort des Servers enthält "
                                           "keine gültige Kennung.");
    // Created without a parent, so the caller takes ownership.
    return new RefusedDocumentEditorPage(title, message, key);
}

} // namespace torvana
