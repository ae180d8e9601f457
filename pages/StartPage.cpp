/*
 * Lays out the start page at fixed positions and runs its update check. The constructor builds the
 * labels, the picture and an empty white area, but no web view. A click on the button asks
 * webView() for the view, which loads the plugin the first time, and then sends it to the address
 * made from m_siteBase. If loading fails, a label with the reason takes the view's place and later
 * clicks change nothing.
 */
#include "StartPage.h"

#include "ErrorNet.h"
#include "EtchedGroupBox.h"
#include "PageParts.h"
#include "PluginLoading.h"
#include "WebViewPlugin.h"
#include "WindowTexts.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace PageParts;

namespace {

const QRect PictureBox{357, 104, 201, 161};
constexpr PageParts::Picture ModulePicture{":/pictures/isolator-module.svg", {0, 0, 201, 161}};

} // namespace

// GroupBox1 must stay declared before WebBrowser1 and Button3, because members are initialised in
// order of declaration and both take it as their parent. Both strings are moved from, so the body
// reads m_siteBase and not the parameter.
StartPage::StartPage(QString siteBase, QString webViewPlugin, QWidget* parent)
    : QWidget(parent)
    , m_siteBase(std::move(siteBase))
    , m_webViewPlugin(std::move(webViewPlugin))
    , GroupBox1(new EtchedGroupBox(QString(), this)) // titled once the page has its font
    , WebBrowser1(addWhiteBox(GroupBox1, {16, 21, 177, 73}))
    , Button3(new QPushButton(text(shell::CheckVersionCaption), GroupBox1))
{
    setObjectName(QStringLiteral("TabSheet1"));
    setFont(fixedTextFont(SmallFont)); // every text on the page is the program's own
    GroupBox1->setTitle(text(shell::UpdateGroupTitle));
    constexpr TextStyle wrapped{SmallFont, false, Qt::AlignLeft | Qt::AlignTop, true};

    addLabel(this, text(shell::StartTitle), {24, 32, 521, 25},
             {17, true, Qt::AlignHCenter | Qt::AlignTop});
    addLabel(this, text(shell::versionLine()), {336, 64, 233, 25});
    addLabel(this, text(shell::distributionNote(m_siteBase.toStdString())), {32, 112, 289, 33},
             wrapped);
    addLabel(this, text(shell::Notice), {32, 160, 289, 89}, wrapped);
    addPictureBox(this, PictureBox, {ModulePicture});

    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(16, 288, 553, 105);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setAccessibleName(QStringLiteral("Update page"));
    // webView() later adds either the view or the problem label to this layout, so it has to exist
    // before the first click.
    auto* viewLayout = new QVBoxLayout(WebBrowser1);
    viewLayout->setContentsMargins(0, 0, 0, 0);

    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setGeometry(200, 21, 65, 73);
    Button3->setAccessibleName(QStringLiteral("Check Version"));
    addLabel(GroupBox1, text(shell::UpdateText), {280, 25, 257, 69}, wrapped);

    connect(Button3, &QPushButton::clicked, this, ErrorNet::guarded([this] { Button3Click(); }));
}

QString StartPage::updateAddress() const
{
    return text(shell::updateAddress(m_siteBase.toStdString()));
}

void StartPage::Button3Click()
{
    if (WebView* view = webView())
        view->navigate(QUrl(updateAddress()));
}

WebView* StartPage::webView()
{
    // Loading is tried once. After a failure m_view is still null, so callers keep getting null
    // and no second label is added.
    if (m_view || m_viewProblem)
        return m_view;

    QString problem;
    auto* factory =
        loadPlugin<WebViewFactory>(m_webViewPlugin, QStringLiteral("web view"), problem);
    if (!factory) {
        // Said in plain words in the view's own area; everything else goes on working.
        m_viewProblem = addLabel(WebBrowser1, problem, WebBrowser1->rect(),
                                 {SmallFont, false, Qt::AlignLeft | Qt::AlignTop, true});
        m_viewProblem->setObjectName(QStringLiteral("WebBrowser1Problem"));
        m_viewProblem->setFont(pageFont(SmallFont)); // Qt's words and a path: any script
        m_viewProblem->setToolTip(m_viewProblem->text());
        WebBrowser1->layout()->addWidget(m_viewProblem);
        m_viewProblem->show();
        return nullptr;
    }
    m_view = factory->createView(WebBrowser1);
    // Set before the view is handed out, and so before its first navigation, whose end is then
    // reported through updatePageLoaded() too.
    m_view->setLoadFinishedHandler([this](bool ok) { emit updatePageLoaded(ok); });
    WebBrowser1->layout()->addWidget(m_view->widget());
    m_view->widget()->show();
    return m_view;
}
