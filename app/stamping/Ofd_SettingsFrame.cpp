/*
 * Runs the settings dialog for the key library: a path field with a file chooser, a test of the
 * typed library on its own thread, and OK, which stores the path. The test builds a StampWorkflow
 * from the stored request with only the library path replaced, so the stored seal file names still
 * apply. The test's text comes back through a queued call to showTestResult, which ends the
 * thread. Saving a changed path also calls quitStamping.
 */
#include "Ofd_SettingsFrame.h"

#include "KeyLibrarySetting.h"
#include "Ofd_StampingState.h"
#include "StampWorkflow.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// One line per key: its label, maker and serial, or its containers when the library tells no more.
QString KeyLines(const ofdSign::KeyDescription& key)
{
    QStringList lines;
    for (const ofdSign::KeyDevice& device : key.devices) {
        QStringList containers;
        for (const std::string& name : device.containers)
            containers << Text(name);
        // The device's label is used when set, and its name otherwise.
        const QString name = device.label.empty() ? Text(device.name) : Text(device.label);
        QString line = "  " + name;
        // The maker and serial are added when either is known; one that is empty shows as blank.
        if (!device.manufacturer.empty() || !device.serial.empty())
            line += QString("（%1，序列号 %2）").arg(Text(device.manufacturer), Text(device.serial));
        lines << line + "，容器：" + containers.join("、");
    }
    return lines.join("\n");
}

// What the test of a library found, for people.
QString TestText(ofdSession::StampWorkflow& workflow)
{
    // A library that did not load gives only the loader's error text.
    if (!workflow.KeyLibraryLoaded())
        return Text(workflow.LibraryError());
    const ofdSign::KeyDescription key = workflow.Describe();
    const QString library = QString("UKey库：%1（%2）\n")
                                .arg(Text(workflow.LibraryPath()), ofdSign::InterfaceName(workflow.LibraryInterface()));
    if (key.failure == ofdSign::KeyFailure::KeyMissing)
        return library + "未找到UKey，请检查UKey是否插好";
    // No devices, and the failure is not KeyMissing: the key is reported as unreadable, with its
    // code in hexadecimal.
    if (key.devices.empty())
        return library + QString("UKey无法读取（错误码 0x%1）").arg(key.code, 0, 16).toUpper();
    QString text = library + QString("找到 %1 个UKey：\n").arg(key.devices.size()) + KeyLines(key);
    // A locked key still lists its devices, with the lock noted after them.
    if (key.failure == ofdSign::KeyFailure::Locked)
        text += "\nUKey已锁定：PIN码错误次数过多";
    return text;
}

}  // namespace

Ofd_SettingsFrame::Ofd_SettingsFrame(QWidget* parent) : Ofd_DialogFrame("设置", QSize(620, 320), parent)
{
    setObjectName("Ofd_SettingsFrame");
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("UKey 驱动库：", this));
    m_edtLibrary = new QLineEdit(KeyLibrarySetting::Path(), this);
    m_edtLibrary->setObjectName("edt_library");
    m_edtLibrary->setAccessibleName("UKey 驱动库");
    m_edtLibrary->setPlaceholderText("自动：系统中的 libqvra_client_saf.so，否则软件UKey");
    m_edtLibrary->setMinimumHeight(30);
    row->addWidget(m_edtLibrary, 1);
    auto* choose = new QPushButton("选择…", this);
    choose->setObjectName("btn_choose");
    row->addWidget(choose);
    m_btnTest = new QPushButton("测试", this);
    m_btnTest->setObjectName("btn_test");
    row->addWidget(m_btnTest);
    body()->addLayout(row);

    m_labResult = new QLabel(this);
    m_labResult->setObjectName("lab_result");
    m_labResult->setWordWrap(true);
    m_labResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_labResult->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    body()->addWidget(m_labResult, 1);
    m_btnOk = addOkCancel(body());

    connect(choose, &QPushButton::clicked, this, &Ofd_SettingsFrame::chooseLibrary);
    connect(m_btnTest, &QPushButton::clicked, this, &Ofd_SettingsFrame::testLibrary);
    connect(m_btnOk, &QPushButton::clicked, this, &Ofd_SettingsFrame::save);
}

Ofd_SettingsFrame::~Ofd_SettingsFrame()
{
    // Waits for a running test, so that its thread is not left running after the dialog is gone.
    if (m_test)
        m_test->wait();
}

void Ofd_SettingsFrame::chooseLibrary()
{
    const QString path = QFileDialog::getOpenFileName(this, "选择UKey驱动库", m_edtLibrary->text(),
                                                      "UKey驱动库 (*.so *.so.*);;所有文件 (*)");
    if (!path.isEmpty())
        m_edtLibrary->setText(path);
}

// The library is loaded and the key looked at on a thread of their own; the text comes back
// queued, and is dropped when the dialog is gone.
void Ofd_SettingsFrame::testLibrary()
{
    // One test at a time; the button also stays off until the result arrives.
    if (m_test)
        return;
    m_btnTest->setEnabled(false);
    m_labResult->setText("正在检测…");
    ofdSign::KeyLibraryRequest request = KeyLibrarySetting::Request();
    // The typed path is tested, not the stored one, trimmed the same way save() trims it.
    request.setting = m_edtLibrary->text().trimmed().toStdString();
    // The request is captured by value, because the thread reads it after this method returns.
    m_test = QThread::create([this, request] {
        ofdSession::StampWorkflow workflow(request);
        const QString text = TestText(workflow);
        // Queued onto this object, so showTestResult touches the widgets only on the dialog's own
        // thread.
        QMetaObject::invokeMethod(this, [this, text] { showTestResult(text); }, Qt::QueuedConnection);
    });
    m_test->start();
}

void Ofd_SettingsFrame::showTestResult(const QString& text)
{
    // The call is the thread's last step, so the wait ends quickly; clearing m_test lets another
    // test start.
    m_test->wait();
    delete m_test;
    m_test = nullptr;
    m_btnTest->setEnabled(true);
    m_labResult->setText(text);
}

void Ofd_SettingsFrame::save()
{
    const QString path = m_edtLibrary->text().trimmed();
    // An unchanged path leaves the stamping session as it is.
    if (path != KeyLibrarySetting::Path()) {
        KeyLibrarySetting::SetPath(path);
        // The next login loads the library chosen now.
        Ofd_StampingState::quitStamping();
    }
    close();
}
