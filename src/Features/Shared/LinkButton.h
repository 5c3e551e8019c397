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
// copy the address, kept inside the panel the link lies in (its sheet, else its window). With the desktop's
// opener that is known once the desktop has answered: until then the pointer over the link shows that the
// desktop is at work, and the notice comes with the answer.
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

    // Where a notice of `size` goes for a link at `link` in a panel at `panel` (all global): under the
    // link from its leading edge, moved in to keep a margin inside the panel, above the link when the
    // panel has no room below. A notice wider than the panel's inside is first made narrower.
    static QRect noticeGeometry(QSize size, const QRect& link, const QRect& panel);
    // The room between the notice and the panel's edges.
    static constexpr int noticeMargin = 8;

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
    // The desktop's opener has the address and has not answered yet.
    bool isOpening() const { return m_openings > 0; }
    void follow();
    void failedToOpen(const QUrl& url);
    void showFailure(const QUrl& url);
    // `openings` addresses handed to the desktop and not answered yet.
    void setOpenings(int openings);

    QUrl m_url;
    Opener m_opener;
    bool m_hovered = false;
    int m_openings = 0;
    QPointer<QWidget> m_notice;
};

} // namespace Corvelle::DS
