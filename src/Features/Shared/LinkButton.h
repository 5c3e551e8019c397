#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QUrl>
#include <functional>

namespace Corvelle::DS {

// A link: its title in the accent colour over a faint line, underlined in the accent while the pointer
// is over it or the keyboard focus is on it, with the pointing-hand cursor; Tab reaches it and Space follows
// it, as for any button. Following it hands the address to the opener (the desktop's by default,
// openOnDesktop()). When nothing can open the address, a small notice under the link says so and offers to
// copy the address; with the desktop's opener that is known once the desktop has answered.
class LinkButton : public QAbstractButton
{
    Q_OBJECT
public:
    // Opens an address; false when nothing could open it.
    using Opener = std::function<bool(const QUrl&)>;

    explicit LinkButton(const QString& title = {}, const QUrl& url = {}, QWidget* parent = nullptr);
    ~LinkButton() override;

    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url);
    // A null opener: the desktop's.
    void setOpener(Opener opener);

    // The text of the notice (linkFailureNotice) shown under the link when nothing opened `url`.
    static QString failureText(const QUrl& url);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The opener could not open `url`.
    void openFailed(const QUrl& url);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void follow();
    void failedToOpen(const QUrl& url);
    void showFailure(const QUrl& url);

    QUrl m_url;
    Opener m_opener;
    bool m_hovered = false;
    QPointer<QWidget> m_notice;
};

} // namespace Corvelle::DS
