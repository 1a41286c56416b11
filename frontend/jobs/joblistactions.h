// The actions on the job list's rows: remove, select, copy, open, the playlist dialog,
// and the rules that enable them.
#pragma once

#include <QObject>

#include "frontend/jobs/jobcontrols.h"

class TJobListActions final : public QObject {
    Q_OBJECT

public:
    /// Binds the row actions of controls to the handlers below.
    explicit TJobListActions(const TJobControls& controls, QObject* parent = nullptr);

    /// After every change of the list's size: selects the last row when none is selected,
    /// enables Remove All, Select All and Save list... exactly when the list has rows.
    void UpdateListActions();
    /// After every change of the selection: Remove, Copy Title, Copy URL need a selected
    /// row, Open URL exactly one; Videos... a selected list job, Tags... a selected video.
    void UpdateJobActions();
    /// While an analysis runs, neither rule enables an action: a selection change must not
    /// let Remove delete the row being analysed.
    void SetAnalysisBusy(bool busy) { m_analysisBusy = busy; }

    void acRemoveExecute();
    void acRemoveAllExecute();
    void acSelectAllExecute();
    void acCopyTitleExecute();
    void acCopyURLExecute();
    void acOpenURLExecute();
    void acEditPlaylistExecute();
    void acSaveListExecute();
    void lvFilesSelectItem();
    void lvFilesDblClick();

private:
    void CopySelected(bool urls);

    TJobControls m_controls;
    bool m_analysisBusy = false;
};
