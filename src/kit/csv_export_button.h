#pragma once

#include <QPushButton>

#include <functional>

class QTimer;

namespace torvana {

// The export button of the list toolbars. Pressable only while enabled and not busy;
// while busy a small spinner replaces the download icon.
class CsvExportButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CsvExportButton(QWidget *parent = nullptr);
    CsvExportButton(bool busy, bool enabled, std::function<void()> onPressed, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);
    bool isExportEnabled() const { return m_exportEnabled; }
    void setExportEnabled(bool enabled);
    void setOnPressed(std::function<void()> onPressed);

signals:
    // Emitted with every accepted press, after onPressed ran.
    void exportRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void handleClick();
    void refresh();
    void updateIcon();

    bool m_busy = false;
    bool m_exportEnabled = true;
    int m_spinnerStep = 0;
    std::function<void()> m_onPressed;
    QTimer *m_spinnerTimer = nullptr;
};

} // namespace torvana
