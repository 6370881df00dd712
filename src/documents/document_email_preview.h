#pragma once

#include <QJsonObject>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace torvana {

class DocumentEmailAlert;

// The e-mail as the service will send it, shown as plain selectable text: a loading
// placeholder while the first answer is awaited, an information alert when there is
// nothing to show. With a fixed height the text scrolls, else the view grows with it.
class DocumentEmailPreview : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentEmailPreview(std::optional<int> height = std::nullopt, QWidget *parent = nullptr);

    void setState(const std::optional<QJsonObject> &preview, bool loading,
                  const std::optional<QString> &error);
    void setFixedPreviewHeight(std::optional<int> height);

    // What the view shows now: the text, empty while loading or while the alert shows.
    QString shownText() const { return m_shownText; }
    bool isLoading() const { return m_loading; }
    // The alert, absent unless it is shown.
    DocumentEmailAlert *alert() const { return m_alert; }
    QWidget *textView() const;

private:
    void rebuild();

    std::optional<int> m_height;
    std::optional<QJsonObject> m_preview;
    bool m_loading = false;
    std::optional<QString> m_error;
    QString m_shownText;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
    DocumentEmailAlert *m_alert = nullptr;
};

} // namespace torvana
