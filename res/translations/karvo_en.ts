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
    <name>CHoleReport</name>
    <message>
        <source>深度ファイルのピックを読めません。</source>
        <translation>The picks of the depth file cannot be read.</translation>
    </message>
    <message>
        <source>ピックできません: %1</source>
        <translation>The run cannot be picked: %1</translation>
    </message>
    <message>
        <source>記録ファイルの末尾に不完全なレコードがあります (%1 バイト)。除いて作成しました。</source>
        <translation>The record file ends in a partial record (%1 bytes); the report leaves it out.</translation>
    </message>
    <message>
        <source>記録ファイルに 1 mm 分のラインがありません。画像はありません。</source>
        <translation>The record file holds less than one millimetre of lines; there is no image.</translation>
    </message>
    <message>
        <source>深度タグがライン間隔どおりでないレコードが %1 件あります (最初はレコード %2)。</source>
        <translation>%1 records have depth tags that break the line step (the first is record %2).</translation>
    </message>
    <message>
        <source>スナップショット %1 は使えません。</source>
        <translation>Snapshot %1 cannot be used.</translation>
    </message>
</context>
<context>
    <name>CKarvoView</name>
    <message>
        <source>補完%1</source>
        <translation>filled %1</translation>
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
    <message>
        <source>記録表示(F4)</source>
        <translation>Record viewer (F4)</translation>
    </message>
    <message>
        <source>展開画像を表示できません（メモリ不足）。記録は続きます。</source>
        <translation>The developed image cannot be shown (out of memory). Recording goes on.</translation>
    </message>
</context>
<context>
    <name>CMotorTestCtl</name>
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
    <message>
        <source>コマンドを送れませんでした。</source>
        <translation>The command could not be sent.</translation>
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
        <source>計測パラメータを装置が受け付けませんでした。計測を開始しません。</source>
        <translation>The unit did not take the measurement parameters. The run does not start.</translation>
    </message>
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
    <message>
        <source>途中で終わった計測 %1 の展開画像は、作成中に 2 回中断したため作成しません</source>
        <translation>The developed image of the run %1 that was cut short is not made: making it was cut short twice</translation>
    </message>
    <message>
        <source>途中で終わった計測の展開画像を作成しません: %1 に書き込めません</source>
        <translation>The developed images of runs cut short are not made: %1 cannot be written</translation>
    </message>
    <message>
        <source>記録ファイル %1 に書き込めなくなったため、計測を止めました。</source>
        <translation>The record file %1 could no longer be written, so the run was stopped.</translation>
    </message>
    <message>
        <source>記録ファイル %1 の記録がディスクに届いたか確かめられないため、計測を止めました。</source>
        <translation>It cannot be made sure that the records of %1 reached the disk, so the run was stopped.</translation>
    </message>
    <message>
        <source>ディスクに届いていないおそれのあるライン: %d
</source>
        <translation>Lines that may not be on the disk: %d
</translation>
    </message>
    <message>
        <source>記録ファイル %1 がディスクから消えたため（ファイルかフォルダーが削除されました）、計測を止めました。</source>
        <translation>The record file %1 is gone from the disk (the file or its folder was removed), so the run was stopped.</translation>
    </message>
    <message>
        <source>記録ファイル %1 がディスクから消えました（ファイルかフォルダーが削除されました）。</source>
        <translation>The record file %1 is gone from the disk (the file or its folder was removed).</translation>
    </message>
    <message>
        <source>失われたライン: %d
</source>
        <translation>Lines lost: %d
</translation>
    </message>
    <message>
        <source>装置から間に合って受け取れなかった %d ライン（%d か所）は、その次のラインの複製で埋めてあります。
</source>
        <translation>%d lines did not come from the unit in time (%d places); they are filled with copies of the line after them.
</translation>
    </message>
</context>
<context>
    <name>CMsrRunControl</name>
    <message>
        <source>「記録ファイル保存先」を設定に保存できませんでした。</source>
        <translation>The “record folder” could not be stored in the settings.</translation>
    </message>
    <message>
        <source>展開画像を保存しています…</source>
        <translation>Saving the developed image…</translation>
    </message>
    <message>
        <source>作業名・作業者・孔径を設定に保存できませんでした。</source>
        <translation>The job name, operator and hole diameter could not be stored in the settings.</translation>
    </message>
    <message>
        <source>計測パラメータを装置に送れませんでした。計測開始時にもう一度送ります。</source>
        <translation>The measurement parameters could not be sent to the unit. They are sent again when the run starts.</translation>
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
    <name>CReportPages</name>
    <message>
        <source>傾斜</source>
        <translation>Dip</translation>
    </message>
    <message>
        <source>ピック (面構造)</source>
        <translation>Picks (planar features)</translation>
    </message>
    <message>
        <source>極の下半球等積投影 (%1 件)  ■ 割れ目  □ 層境界</source>
        <translation>Poles, lower hemisphere, equal area (%1)  ■ fracture  □ boundary</translation>
    </message>
    <message>
        <source>深度 (m)</source>
        <translation>Depth (m)</translation>
    </message>
    <message>
        <source>傾斜 (°)</source>
        <translation>Dip (°)</translation>
    </message>
    <message>
        <source>傾斜方向 (°)</source>
        <translation>Dip direction (°)</translation>
    </message>
    <message>
        <source>高さ (mm)</source>
        <translation>Height (mm)</translation>
    </message>
    <message>
        <source>信頼度</source>
        <translation>Confidence</translation>
    </message>
    <message>
        <source>種類</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>割れ目</source>
        <translation>fracture</translation>
    </message>
    <message>
        <source>層境界</source>
        <translation>boundary</translation>
    </message>
    <message>
        <source>孔壁展開画像レポート</source>
        <translation>Hole wall image report</translation>
    </message>
    <message>
        <source>ページ</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>上向き (U)</source>
        <translation>up (U)</translation>
    </message>
    <message>
        <source>下向き (D)</source>
        <translation>down (D)</translation>
    </message>
    <message>
        <source>作業名</source>
        <translation>Job</translation>
    </message>
    <message>
        <source>孔番号</source>
        <translation>Hole</translation>
    </message>
    <message>
        <source>計測者</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>計測日時</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>機種</source>
        <translation>Unit model</translation>
    </message>
    <message>
        <source>孔径</source>
        <translation>Hole diameter</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>深度範囲</source>
        <translation>Depth range</translation>
    </message>
    <message>
        <source>記録ファイル</source>
        <translation>Record file</translation>
    </message>
    <message>
        <source>概要</source>
        <translation>Summary</translation>
    </message>
    <message>
        <source>記録なし</source>
        <translation>not recorded</translation>
    </message>
    <message>
        <source>(%1 か所)</source>
        <translation>(%1 ranges)</translation>
    </message>
    <message>
        <source>開始深度</source>
        <translation>Start depth</translation>
    </message>
    <message>
        <source>終了深度</source>
        <translation>End depth</translation>
    </message>
    <message>
        <source>計測長</source>
        <translation>Run length</translation>
    </message>
    <message>
        <source>ライン間隔</source>
        <translation>Line step</translation>
    </message>
    <message>
        <source>ライン画素数</source>
        <translation>Pixels per line</translation>
    </message>
    <message>
        <source>ライン数</source>
        <translation>Lines</translation>
    </message>
    <message>
        <source>欠落ライン</source>
        <translation>Lost lines</translation>
    </message>
    <message>
        <source>補完ライン</source>
        <translation>Filled lines</translation>
    </message>
    <message>
        <source>ピック数</source>
        <translation>Picks</translation>
    </message>
    <message>
        <source>未実施</source>
        <translation>not picked</translation>
    </message>
    <message>
        <source>スナップショット</source>
        <translation>Snapshots</translation>
    </message>
    <message>
        <source>注意</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>深度 m</source>
        <translation>Depth m</translation>
    </message>
    <message>
        <source>ほか %1 件</source>
        <translation>and %1 more notices</translation>
    </message>
    <message>
        <source>スナップショット一覧</source>
        <translation>Snapshots taken</translation>
    </message>
    <message>
        <source>深度</source>
        <translation>Depth</translation>
    </message>
    <message>
        <source>ファイル</source>
        <translation>File</translation>
    </message>
    <message>
        <source>ほか %1 枚</source>
        <translation>and %1 more</translation>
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
    <name>CSingleInstance</name>
    <message>
        <source>フォルダー %1 は絶対パスではありません</source>
        <translation>The folder %1 is not an absolute path</translation>
    </message>
    <message>
        <source>フォルダー %1 がありません: </source>
        <translation>The folder %1 is not there: </translation>
    </message>
    <message>
        <source>%1 はフォルダーではありません</source>
        <translation>%1 is not a folder</translation>
    </message>
    <message>
        <source>フォルダー %1 は他のユーザーのものです</source>
        <translation>The folder %1 belongs to another user</translation>
    </message>
    <message>
        <source>フォルダー %1 のアクセス権が 0700 ではありません</source>
        <translation>The folder %1 does not have mode 0700</translation>
    </message>
    <message>
        <source>フォルダー %1 には他のユーザーも書き込めます</source>
        <translation>Other users can write to the folder %1</translation>
    </message>
    <message>
        <source>フォルダー %1 のパスが長すぎます</source>
        <translation>The path of the folder %1 is too long</translation>
    </message>
    <message>
        <source>ホームフォルダーが分かりません</source>
        <translation>The home folder is not known</translation>
    </message>
    <message>
        <source>ロックファイル %1 を開けません: </source>
        <translation>The lock file %1 cannot be opened: </translation>
    </message>
    <message>
        <source>ロックファイル %1 は使えません（他のユーザーのものか、通常のファイルではありません）</source>
        <translation>The lock file %1 cannot be used (it belongs to another user or is not a plain file)</translation>
    </message>
    <message>
        <source>ロックファイル %1 をロックできません: </source>
        <translation>The lock file %1 cannot be locked: </translation>
    </message>
    <message>
        <source>ロックファイル %1 をロックできません</source>
        <translation>The lock file %1 cannot be locked</translation>
    </message>
    <message>
        <source>計測プログラムは既に起動していますが、応答がありません（%1）。しばらく待ってから、その画面を確かめてください。</source>
        <translation>The measuring program is already running but does not answer (%1). Wait a moment, then look at its window.</translation>
    </message>
    <message>
        <source>計測プログラムを起動できません: </source>
        <translation>The measuring program cannot start: </translation>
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
    <name>CRecordPage</name>
    <message>
        <source>記録ファイルを読めません。</source>
        <translation>The record file cannot be read.</translation>
    </message>
    <message>
        <source>このファイルは表示できません: %1</source>
        <translation>This file cannot be shown: %1</translation>
    </message>
    <message>
        <source>読めない部分があります: %1</source>
        <translation>Part of the file cannot be read: %1</translation>
    </message>
    <message>
        <source>最後のレコードが途中で切れています (%1 バイト)。</source>
        <translation>The last record is cut off (%1 bytes).</translation>
    </message>
    <message>
        <source>1 mm に満たないラインしかありません。</source>
        <translation>The file holds less than one millimetre of lines.</translation>
    </message>
    <message>
        <source>ファイル</source>
        <translation>File</translation>
    </message>
    <message>
        <source>作業名</source>
        <translation>Job</translation>
    </message>
    <message>
        <source>孔番号</source>
        <translation>Hole</translation>
    </message>
    <message>
        <source>作業者</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>日時</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>上昇 (U)</source>
        <translation>raised (U)</translation>
    </message>
    <message>
        <source>下降 (D)</source>
        <translation>lowered (D)</translation>
    </message>
    <message>
        <source>開始深度</source>
        <translation>Start depth</translation>
    </message>
    <message>
        <source>終了深度</source>
        <translation>End depth</translation>
    </message>
    <message>
        <source>孔径</source>
        <translation>Hole diameter</translation>
    </message>
    <message>
        <source>ライン間隔</source>
        <translation>Line step</translation>
    </message>
    <message>
        <source>1ラインの画素数</source>
        <translation>Pixels per line</translation>
    </message>
    <message>
        <source>フォーマット版</source>
        <translation>Format version</translation>
    </message>
    <message>
        <source>ライン数</source>
        <translation>Lines</translation>
    </message>
    <message>
        <source>欠落ライン</source>
        <translation>Lost lines</translation>
    </message>
    <message>
        <source>不明</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>補完ライン</source>
        <translation>Filled lines</translation>
    </message>
    <message>
        <source>記録なし</source>
        <translation>not recorded</translation>
    </message>
    <message>
        <source>モード / 基準角</source>
        <translation>Mode / reference angle</translation>
    </message>
    <message>
        <source>スナップショットを読めません: %1</source>
        <translation>The snapshot cannot be read: %1</translation>
    </message>
</context>
<context>
    <name>CRecordView</name>
    <message>
        <source>深度 %1 m   左端から %2°   方位 %3° (%4、左端 %5°)</source>
        <translation>Depth %1 m   from left edge %2°   azimuth %3° (%4, left edge %5°)</translation>
    </message>
    <message>
        <source>読めません</source>
        <translation>unreadable</translation>
    </message>
</context>
<context>
    <name>CRecordViewerWindow</name>
    <message>
        <source>記録ファイルを開く</source>
        <translation>Open record files</translation>
    </message>
    <message>
        <source>記録ビューア</source>
        <translation>Record viewer</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>幅に合わせる</source>
        <translation>Fit width</translation>
    </message>
    <message>
        <source>1:1</source>
        <translation>1:1</translation>
    </message>
    <message>
        <source>2:1</source>
        <translation>2:1</translation>
    </message>
    <message>
        <source>深度圧縮</source>
        <translation>Depth compressed</translation>
    </message>
    <message>
        <source>深度へ移動</source>
        <translation>Go to depth</translation>
    </message>
    <message>
        <source>JPEG出力</source>
        <translation>Export JPEG</translation>
    </message>
    <message>
        <source>表示部分をPNG出力</source>
        <translation>Export visible part as PNG</translation>
    </message>
    <message>
        <source>記録ファイル (*.vorlx *.VORLX)</source>
        <translation>Record files (*.vorlx *.VORLX)</translation>
    </message>
    <message>
        <source>深度 (m, %1 〜 %2)</source>
        <translation>Depth (m, %1 to %2)</translation>
    </message>
    <message>
        <source>開いている記録ファイルがありません。</source>
        <translation>No record file is open.</translation>
    </message>
    <message>
        <source>PNG ファイルを書けません: %1</source>
        <translation>Cannot write the PNG file: %1</translation>
    </message>
    <message>
        <source>PNG 画像 (*.png)</source>
        <translation>PNG images (*.png)</translation>
    </message>
    <message>
        <source>JPEG 画像 (*.jpg)</source>
        <translation>JPEG images (*.jpg)</translation>
    </message>
    <message>
        <source>JPEG を出力しています…</source>
        <translation>Writing the JPEG…</translation>
    </message>
    <message>
        <source>JPEG を出力しました。</source>
        <translation>The JPEG has been written.</translation>
    </message>
    <message>
        <source>JPEG を出力できませんでした。
%1</source>
        <translation>The JPEG could not be written.
%1</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>報告書PDF</source>
        <translation>Report PDF</translation>
    </message>
    <message>
        <source>PDF 文書 (*.pdf)</source>
        <translation>PDF documents (*.pdf)</translation>
    </message>
    <message>
        <source>報告書を作成しています…</source>
        <translation>Making the report…</translation>
    </message>
    <message>
        <source>報告書を書きました: %1</source>
        <translation>The report has been written: %1</translation>
    </message>
    <message>
        <source>報告書を書けませんでした (PDF は作成されていません)。
%1
%2</source>
        <translation>The report could not be written (no PDF was made).
%1
%2</translation>
    </message>
</context>
<context>
    <name>COperatorControl</name>
    <message>
        <source>深度を設定できませんでした。</source>
        <translation>The depth was not set.</translation>
    </message>
</context>
<context>
    <name>CPicksTable</name>
    <message>
        <source>深度 (m)</source>
        <translation>Depth (m)</translation>
    </message>
    <message>
        <source>傾斜 (°)</source>
        <translation>Dip (°)</translation>
    </message>
    <message>
        <source>傾斜方向 (°)</source>
        <translation>Dip direction (°)</translation>
    </message>
    <message>
        <source>高さ (mm)</source>
        <translation>Height (mm)</translation>
    </message>
    <message>
        <source>信頼度</source>
        <translation>Confidence</translation>
    </message>
    <message>
        <source>種類</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>面構造を検出しています…</source>
        <translation>Picking planar features…</translation>
    </message>
    <message>
        <source>面構造を検出できません: %1</source>
        <translation>Planar features cannot be picked: %1</translation>
    </message>
    <message>
        <source>面構造 %1 件 (深度ファイル)</source>
        <translation>%1 planar features (depth file)</translation>
    </message>
    <message>
        <source>面構造 %1 件 (検出)</source>
        <translation>%1 planar features (picked)</translation>
    </message>
    <message>
        <source>割れ目</source>
        <translation>fracture</translation>
    </message>
    <message>
        <source>層境界</source>
        <translation>boundary</translation>
    </message>
</context>
</TS>
