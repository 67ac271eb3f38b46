#pragma once

#include "Ofd_DialogFrame.h"
#include "Ofd_StampingState.h"

class QComboBox;
class QLabel;
class QLineEdit;

// Chooses the pages of a multi-page stamp ("多页签章"), or the pages and the edge of a seal
// across pages ("骑缝章"). OK with a valid choice emits it and closes.
class Ofd_StampPagesFrame : public Ofd_DialogFrame {
    Q_OBJECT
public:
    Ofd_StampPagesFrame(Ofd_StampPlan::Kind kind, int pageCount, QWidget* parent = nullptr);

    QLineEdit* pagesField() const { return m_edtPages; }
    QComboBox* edgeBox() const { return m_edge; }
    QLabel* errorLabel() const { return m_labTipError; }

signals:
    void planChosen(const Ofd_StampPlan& plan);

public slots:
    void on_btn_ok_clicked();

private:
    Ofd_StampPlan::Kind m_kind;
    int m_pageCount;
    QLineEdit* m_edtPages;
    QComboBox* m_edge = nullptr;
    QLabel* m_labTipError;
};
