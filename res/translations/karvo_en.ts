<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>CAboutDlg</name>
    <message>
        <source>Karvo のバージョン情報</source>
        <translation>About Karvo</translation>
    </message>
</context>
<context>
    <name>CDataFolder</name>
    <message>
        <source>保存先に「 %1 」を設定しました。</source>
        <translation>The record folder is set to “ %1 ”.</translation>
    </message>
    <message>
        <source>「記録ファイル保存先」を設定してください。</source>
        <translation>Please set the “record folder”.</translation>
    </message>
    <message>
        <source>無効な「記録ファイル保存先」が設定されています。

</source>
        <translation>The “record folder” that is set is not valid.

</translation>
    </message>
    <message>
        <source>「記録ファイル保存先」が見つかりません。

</source>
        <translation>The “record folder” cannot be found.

</translation>
    </message>
    <message>
        <source>計測プログラムを終了します。</source>
        <translation>The measuring program will close.</translation>
    </message>
    <message>
        <source>保存先として無効なドライブです。</source>
        <translation>This drive cannot hold the record folder.</translation>
    </message>
    <message>
        <source>「記録ファイル保存先」を設定しますか？</source>
        <translation>Set the “record folder”?</translation>
    </message>
</context>
<context>
    <name>CDepPrecMovCtl</name>
    <message>
        <source>不正な値です</source>
        <translation>Invalid value</translation>
    </message>
</context>
<context>
    <name>CDepPrecMovDlg</name>
    <message>
        <source>ロッド位置微調整</source>
        <translation>Precise rod move</translation>
    </message>
    <message>
        <source>移動量</source>
        <translation>Distance</translation>
    </message>
    <message>
        <source>( 5 ～ 100 mm )</source>
        <translation>( 5 to 100 mm )</translation>
    </message>
    <message>
        <source>引上</source>
        <translation>Raise</translation>
    </message>
    <message>
        <source>降下</source>
        <translation>Lower</translation>
    </message>
    <message>
        <source>移動</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>CEncSetupCtl</name>
    <message>
        <source>不正な実測計測長</source>
        <translation>Invalid measured length</translation>
    </message>
    <message>
        <source>不正な実測ENC精度</source>
        <translation>Invalid measured encoder step</translation>
    </message>
    <message>
        <source>較正値を計算できません。</source>
        <translation>The calibration value cannot be computed.</translation>
    </message>
    <message>
        <source>①測距開始</source>
        <translation>1 Start measuring</translation>
    </message>
    <message>
        <source>測距中断</source>
        <translation>Stop measuring</translation>
    </message>
</context>
<context>
    <name>CEncSetupDlg</name>
    <message>
        <source>エンコーダー設定</source>
        <translation>Encoder setup</translation>
    </message>
    <message>
        <source>高 速</source>
        <translation>Fast</translation>
    </message>
    <message>
        <source>低 速</source>
        <translation>Slow</translation>
    </message>
    <message>
        <source>微 速</source>
        <translation>Fine</translation>
    </message>
    <message>
        <source>計 測</source>
        <translation>Measuring</translation>
    </message>
    <message>
        <source>指 定</source>
        <translation>Specified</translation>
    </message>
    <message>
        <source>引 上</source>
        <translation>Raise</translation>
    </message>
    <message>
        <source>停 止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>降 下</source>
        <translation>Lower</translation>
    </message>
    <message>
        <source>深度リセット</source>
        <translation>Reset depth</translation>
    </message>
    <message>
        <source>降下</source>
        <translation>Lower</translation>
    </message>
    <message>
        <source>引上</source>
        <translation>Raise</translation>
    </message>
    <message>
        <source>高速</source>
        <translation>Fast</translation>
    </message>
    <message>
        <source>低速</source>
        <translation>Slow</translation>
    </message>
    <message>
        <source>微速</source>
        <translation>Fine</translation>
    </message>
    <message>
        <source>計測</source>
        <translation>Measuring</translation>
    </message>
    <message>
        <source>指定</source>
        <translation>Specified</translation>
    </message>
    <message>
        <source>①測距開始</source>
        <translation>1 Start measuring</translation>
    </message>
    <message>
        <source>③保存</source>
        <translation>3 Store</translation>
    </message>
    <message>
        <source>校正</source>
        <translation>Nominal</translation>
    </message>
    <message>
        <source>計測長(mm)</source>
        <translation>Length (mm)</translation>
    </message>
    <message>
        <source>動作方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>動作速度</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>実測計測長(mm)</source>
        <translation>Measured length (mm)</translation>
    </message>
    <message>
        <source>②適用</source>
        <translation>2 Apply</translation>
    </message>
    <message>
        <source>実測ENC精度(mm)</source>
        <translation>Measured encoder step (mm)</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>CExitAppDlg</name>
    <message>
        <source>終了確認</source>
        <translation>Confirm exit</translation>
    </message>
    <message>
        <source>計測プログラムを終了します。</source>
        <translation>The measuring program will close.</translation>
    </message>
    <message>
        <source>よろしいですか？</source>
        <translation>Are you sure?</translation>
    </message>
    <message>
        <source>はい(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>いいえ(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
</context>
<context>
    <name>CKarvoView</name>
    <message>
        <source>展開画像を表示できません（メモリ不足）。記録は続きます。</source>
        <translation>The developed image cannot be shown (out of memory). Recording goes on.</translation>
    </message>
    <message>
        <source>制御装置</source>
        <translation>Control unit</translation>
    </message>
    <message>
        <source>昇降速度</source>
        <translation>Rod speed</translation>
    </message>
    <message>
        <source>高 速</source>
        <translation>Fast</translation>
    </message>
    <message>
        <source>低 速</source>
        <translation>Slow</translation>
    </message>
    <message>
        <source>微 速</source>
        <translation>Creep</translation>
    </message>
    <message>
        <source>計測</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>計測設定(F1)</source>
        <translation>Setup (F1)</translation>
    </message>
    <message>
        <source>展開画像表示 (F3)</source>
        <translation>View image (F3)</translation>
    </message>
    <message>
        <source>計測開始(F8)</source>
        <translation>Start (F8)</translation>
    </message>
    <message>
        <source>補助機能</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>終了(Esc)</source>
        <translation>Exit (Esc)</translation>
    </message>
    <message>
        <source>設定(F10)</source>
        <translation>Settings (F10)</translation>
    </message>
    <message>
        <source>計測停止(F8)</source>
        <translation>Stop (F8)</translation>
    </message>
</context>
<context>
    <name>CMotorTestCtl</name>
    <message>
        <source>コマンドを送れませんでした。</source>
        <translation>The command could not be sent.</translation>
    </message>
    <message>
        <source>降下</source>
        <translation>Lower</translation>
    </message>
    <message>
        <source>引上</source>
        <translation>Raise</translation>
    </message>
    <message>
        <source>作動</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stopped</translation>
    </message>
</context>
<context>
    <name>CMotorTestDlg</name>
    <message>
        <source>引上</source>
        <translation>Raise</translation>
    </message>
    <message>
        <source>降下</source>
        <translation>Lower</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>適用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>駆動</source>
        <translation>Drive</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>CMsrRun</name>
    <message>
        <source>エンコーダーの1パルス長 %d µm では記録間隔 %d µm の記録ができません。
エンコーダー設定を確認してください。</source>
        <translation>An encoder pulse of %d µm cannot record lines every %d µm.
Please check the encoder setup.</translation>
    </message>
    <message>
        <source>展開画像の保存を開始できません</source>
        <translation>Cannot start saving the developed image</translation>
    </message>
    <message>
        <source>途中で終わった計測 %1 の展開画像を作成しました</source>
        <translation>Made the developed image of the interrupted run %1</translation>
    </message>
    <message>
        <source>途中で終わった計測 %1 の展開画像を作成できません: </source>
        <translation>Cannot make the developed image of the interrupted run %1: </translation>
    </message>
    <message>
        <source>記録できなかったライン: %d
</source>
        <translation>Lines not recorded: %d
</translation>
    </message>
    <message>
        <source>記録ファイル: </source>
        <translation>Record file: </translation>
    </message>
    <message>
        <source>展開画像: </source>
        <translation>Developed image: </translation>
    </message>
    <message>
        <source>記録ファイル作成失敗</source>
        <translation>Cannot create the record file</translation>
    </message>
    <message>
        <source>計測開始失敗</source>
        <translation>The run did not start</translation>
    </message>
    <message>
        <source>ウインチ停止命令を送れませんでした。ウインチを確認してください。</source>
        <translation>The winch stop command could not be sent. Please check the winch.</translation>
    </message>
</context>
<context>
    <name>CMsrRunControl</name>
    <message>
        <source>計測パラメータを装置に送れませんでした。計測開始時にもう一度送ります。</source>
        <translation>The measurement parameters could not be sent to the unit. They are sent again when the run starts.</translation>
    </message>
    <message>
        <source>作業名・作業者・孔径を設定に保存できませんでした。</source>
        <translation>The job name, operator and hole diameter could not be stored in the settings.</translation>
    </message>
    <message>
        <source>「記録ファイル保存先」を設定に保存できませんでした。</source>
        <translation>The “record folder” could not be stored in the settings.</translation>
    </message>
    <message>
        <source>展開画像を保存しています…</source>
        <translation>Saving the developed image…</translation>
    </message>
</context>
<context>
    <name>CMsrSetup</name>
    <message>
        <source>「 業務名 」が長過ぎます</source>
        <translation>“ Job ” is too long</translation>
    </message>
    <message>
        <source>「 孔番 」が長過ぎます</source>
        <translation>“ Hole no. ” is too long</translation>
    </message>
    <message>
        <source>「 計測者 」が長過ぎます</source>
        <translation>“ Operator ” is too long</translation>
    </message>
    <message>
        <source>「 孔径 」が不正です</source>
        <translation>“ Hole diameter ” is invalid</translation>
    </message>
    <message>
        <source>保存先フォルダーを選択して下さい</source>
        <translation>Please choose the record folder</translation>
    </message>
    <message>
        <source>保存先として無効なドライブです。</source>
        <translation>This drive cannot hold the record folder.</translation>
    </message>
    <message>
        <source>「 業務名 」に記録できない文字があります</source>
        <translation>“ Job ” has characters that cannot be recorded</translation>
    </message>
    <message>
        <source>「 孔番 」に記録できない文字があります</source>
        <translation>“ Hole no. ” has characters that cannot be recorded</translation>
    </message>
    <message>
        <source>「 計測者 」に記録できない文字があります</source>
        <translation>“ Operator ” has characters that cannot be recorded</translation>
    </message>
</context>
<context>
    <name>CMsrSetupDlg</name>
    <message>
        <source>計測設定</source>
        <translation>Run setup</translation>
    </message>
    <message>
        <source>記録ファイル保存先</source>
        <translation>Record folder</translation>
    </message>
    <message>
        <source>保存先選択(F3)</source>
        <translation>Choose folder (F3)</translation>
    </message>
    <message>
        <source>業務名(F6)</source>
        <translation>Job (F6)</translation>
    </message>
    <message>
        <source>孔番</source>
        <translation>Hole no.</translation>
    </message>
    <message>
        <source>計測者</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>孔径(mm)</source>
        <translation>Hole diameter (mm)</translation>
    </message>
    <message>
        <source>スキャン設定(F2)</source>
        <translation>Scan setup (F2)</translation>
    </message>
    <message>
        <source>計測画面へ(F8)</source>
        <translation>To the run screen (F8)</translation>
    </message>
    <message>
        <source>キャンセル(Esc)</source>
        <translation>Cancel (Esc)</translation>
    </message>
</context>
<context>
    <name>CScanSetupDlg</name>
    <message>
        <source>縮小(F5)</source>
        <translation>Smaller (F5)</translation>
    </message>
    <message>
        <source>拡大(F6)</source>
        <translation>Larger (F6)</translation>
    </message>
    <message>
        <source>確定</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>十字線</source>
        <translation>Crosshair</translation>
    </message>
    <message>
        <source>信号設定</source>
        <translation>Signal</translation>
    </message>
    <message>
        <source>線太さ</source>
        <translation>Line width</translation>
    </message>
    <message>
        <source>移動量</source>
        <translation>Move step</translation>
    </message>
    <message>
        <source>サイズ変更量</source>
        <translation>Size step</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>設定を保存できませんでした。</source>
        <translation>The settings could not be saved.</translation>
    </message>
</context>
<context>
    <name>CSignalSetupDlg</name>
    <message>
        <source>ビデオ入力ゲイン</source>
        <translation>Video input gain</translation>
    </message>
    <message>
        <source>シェーディング</source>
        <translation>Shading</translation>
    </message>
    <message>
        <source>適用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>作動アンプ</source>
        <translation>Differential amplifier</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>DisplayCheck</name>
    <message>
        <source>現在のディスプレイ表示サイズ：%d x %d</source>
        <translation>Current display size: %d x %d</translation>
    </message>
    <message>
        <source>
現在の設定：解像度 %d x %d (拡大/縮小 %d%%)</source>
        <translation>
Current setting: resolution %d x %d (scale %d%%)</translation>
    </message>
    <message>
        <source>推奨設定：解像度 %d x %d (拡大/縮小 100%%)</source>
        <translation>Recommended: resolution %d x %d (scale 100%%)</translation>
    </message>
    <message>
        <source>推奨設定：なし</source>
        <translation>Recommended: none</translation>
    </message>
    <message>
        <source>ディスプレイの表示サイズを 1600 x 900 以上に設定してください。

</source>
        <translation>Please set the display size to 1600 x 900 or more.

</translation>
    </message>
    <message>
        <source>ディスプレイの設定変更を推奨します。

</source>
        <translation>A change of the display settings is recommended.

</translation>
    </message>
    <message>
        <source>

今後このメッセージを表示しないようにしますか？</source>
        <translation>

Stop showing this message?</translation>
    </message>
</context>
<context>
    <name>LibusbPort</name>
    <message>
        <source>USB 機器 (1f1f:1ff1) を開く権限がありません。

res/udev/70-karvo-unit.rules を /etc/udev/rules.d/ にコピーし、
「sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger」を実行してから、機器を接続し直してください。</source>
        <translation>No permission to open the USB device (1f1f:1ff1).

Copy res/udev/70-karvo-unit.rules to /etc/udev/rules.d/,
run “sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger”, then plug the device in again.</translation>
    </message>
</context>
<context>
    <name>COperatorControl</name>
    <message>
        <source>深度を設定できませんでした。</source>
        <translation>The depth was not set.</translation>
    </message>
</context>
</TS>
