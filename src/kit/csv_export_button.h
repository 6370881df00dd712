#pragma once

#include <QPushButton>

#include <functional>

namespace torvana {

class ButtonBusyState;

// The export button of the list toolbars. Pressable only while enabled and not busy;
// while busy the kit's progress ring replaces the download icon.
class CsvExportButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CsvExportButton(QWidget *parent = nullptr);
    CsvExportButton(bool busy, bool enabled, std::function<void()> onPressed, QWidget *parent = nullptr);

    bool isBusy() const;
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
    void updateIdleIcon();

    bool m_exportEnabled = true;
    std::function<void()> m_onPressed;
    ButtonBusyState *m_busy = nullptr;
};

} // namespace torvana
