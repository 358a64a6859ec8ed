#include "service/service_openers.h"

#include "service/dep_prec_mov_dlg.h"
#include "service/enc_setup_dlg.h"
#include "service/motor_test_dlg.h"

// Points the view's three service-dialog openers at each dialog's static entry: Run for encoder
// setup and precise move, Create for the motor test.
SViewDialogOpeners ServiceDialogOpeners() {
  SViewDialogOpeners openers;
  openers.encoderSetup = &CEncSetupDlg::Run;
  openers.preciseMove = &CDepPrecMovDlg::Run;
  openers.motorTest = &CMotorTestDlg::Create;
  return openers;
}
