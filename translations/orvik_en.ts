<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>AlarmMarks</name>
    <message>
        <source>ПОРОГ 2</source>
        <translation>THRESHOLD 2</translation>
    </message>
    <message>
        <source>ПОРОГ 1</source>
        <translation>THRESHOLD 1</translation>
    </message>
</context>
<context>
    <name>CalibrationCertificate</name>
    <message>
        <source>б-н</source>
        <translation>n/a</translation>
    </message>
    <message>
        <source>Протокол проверки газоанализатора № %1</source>
        <translation>Gas detector test certificate No. %1</translation>
    </message>
    <message>
        <source>Протокол проверки газоанализатора</source>
        <translation>Gas detector test certificate</translation>
    </message>
    <message>
        <source>%1 %об</source>
        <translation>%1 % vol</translation>
    </message>
    <message>
        <source>Прибор</source>
        <translation>Instrument</translation>
    </message>
    <message>
        <source>Поверочная газовая смесь</source>
        <translation>Test gas</translation>
    </message>
    <message>
        <source>Концентрация</source>
        <translation>Concentration</translation>
    </message>
    <message>
        <source>Подано</source>
        <translation>Applied</translation>
    </message>
    <message>
        <source>До</source>
        <translation>As found</translation>
    </message>
    <message>
        <source>Отклонение</source>
        <translation>Deviation</translation>
    </message>
    <message>
        <source>После</source>
        <translation>As left</translation>
    </message>
    <message>
        <source>Ноль</source>
        <translation>Zero</translation>
    </message>
    <message>
        <source>ПГС</source>
        <translation>Span gas</translation>
    </message>
    <message>
        <source>Результаты</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>Допуск: ±%1 % от концентрации ПГС</source>
        <translation>Tolerance: ±%1 % of the span gas concentration</translation>
    </message>
    <message>
        <source>Время установления показаний T90: %1 с</source>
        <translation>Response time T90: %1 s</translation>
    </message>
    <message>
        <source>Токовый выход: 4 мА — %1 мА, 20 мА — %2 мА (допуск ±%3 мА)</source>
        <translation>Current output: 4 mA — %1 mA, 20 mA — %2 mA (tolerance ±%3 mA)</translation>
    </message>
    <message>
        <source>Токовый выход зафиксирован на время подачи газа: %1</source>
        <translation>Current output fixed while gas was applied: %1</translation>
    </message>
    <message>
        <source>Стабильность: в пределах %1 %об за %2 с, ожидание не более %3 с</source>
        <translation>Stability: within %1 % vol over %2 s, waiting at most %3 s</translation>
    </message>
    <message>
        <source>(подпись)</source>
        <translation>(signature)</translation>
    </message>
    <message>
        <source>Проверил</source>
        <translation>Checked by</translation>
    </message>
    <message>
        <source>(Ф.И.О.)</source>
        <translation>(name)</translation>
    </message>
    <message>
        <source>%1: протокол не записан</source>
        <translation>%1: certificate not written</translation>
    </message>
    <message>
        <source>Запись № %1 в цепочке записей; её хеш — голова цепочки на момент записи.</source>
        <translation>Record No. %1 in the chain of records; its hash is the chain's head as it was recorded.</translation>
    </message>
</context>
<context>
    <name>CalibrationColumns</name>
    <message>
        <source>Дата и время</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>Порт</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Устройство порта</source>
        <translation>Port device</translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Тип прибора</source>
        <translation>Instrument type</translation>
    </message>
    <message>
        <source>Заводской номер</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Версия ПО</source>
        <translation>Firmware version</translation>
    </message>
    <message>
        <source>Исполнитель</source>
        <translation>Engineer</translation>
    </message>
    <message>
        <source>Объект</source>
        <translation>Site</translation>
    </message>
    <message>
        <source>Позиция</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Вид работ</source>
        <translation>Kind of work</translation>
    </message>
    <message>
        <source>ПГС, %об</source>
        <translation>Span gas, %vol</translation>
    </message>
    <message>
        <source>Баллон (партия)</source>
        <translation>Cylinder (lot)</translation>
    </message>
    <message>
        <source>Газ-разбавитель</source>
        <translation>Balance gas</translation>
    </message>
    <message>
        <source>Годен до</source>
        <translation>Expires</translation>
    </message>
    <message>
        <source>Погрешность ПГС</source>
        <translation>Span gas uncertainty</translation>
    </message>
    <message>
        <source>Выход зафиксирован</source>
        <translation>Output fixed</translation>
    </message>
    <message>
        <source>Пороги</source>
        <translation>Thresholds</translation>
    </message>
    <message>
        <source>Полоса стабильности, %об</source>
        <translation>Stability band, %vol</translation>
    </message>
    <message>
        <source>Окно стабильности, с</source>
        <translation>Stability window, s</translation>
    </message>
    <message>
        <source>Предел ожидания, с</source>
        <translation>Wait limit, s</translation>
    </message>
    <message>
        <source>Допуск проверки, %</source>
        <translation>Test tolerance, %</translation>
    </message>
    <message>
        <source>Допуск токового выхода, мА</source>
        <translation>Current output tolerance, mA</translation>
    </message>
    <message>
        <source>Ноль до</source>
        <translation>Zero as found</translation>
    </message>
    <message>
        <source>Ноль после</source>
        <translation>Zero as left</translation>
    </message>
    <message>
        <source>Показание на ПГС до</source>
        <translation>Span reading as found</translation>
    </message>
    <message>
        <source>Показание на ПГС после</source>
        <translation>Span reading as left</translation>
    </message>
    <message>
        <source>T90, с</source>
        <translation>T90, s</translation>
    </message>
    <message>
        <source>Токовый выход 4 мА</source>
        <translation>Current output 4 mA</translation>
    </message>
    <message>
        <source>Токовый выход 20 мА</source>
        <translation>Current output 20 mA</translation>
    </message>
    <message>
        <source>Заключение</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>Причина</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>Следующая проверка</source>
        <translation>Next test</translation>
    </message>
    <message>
        <source>Протокол</source>
        <translation>Certificate</translation>
    </message>
    <message>
        <source>Пользователь</source>
        <translation>System user</translation>
    </message>
    <message>
        <source>Компьютер</source>
        <translation>Computer</translation>
    </message>
</context>
<context>
    <name>CalibrationAnswer</name>
    <message>
        <source>да</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>нет</source>
        <translation>no</translation>
    </message>
</context>
<context>
    <name>CalibrationMode</name>
    <message>
        <source>Проверка</source>
        <translation>Bump test</translation>
    </message>
    <message>
        <source>Градуировка</source>
        <translation>Calibration</translation>
    </message>
</context>
<context>
    <name>CalibrationVerdict</name>
    <message>
        <source>Годен</source>
        <translation>Passed</translation>
    </message>
    <message>
        <source>Не годен</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>Прервано</source>
        <translation>Aborted</translation>
    </message>
</context>
<context>
    <name>CalibrationRules</name>
    <message>
        <source>не пройдена</source>
        <translation>failed</translation>
    </message>
    <message>
        <source> — просрочено</source>
        <translation> — overdue</translation>
    </message>
</context>
<context>
    <name>CommandWarning</name>
    <message>
        <source>Уст. 0</source>
        <translation>Set 0</translation>
    </message>
    <message>
        <source>Прибор примет газ, который он сейчас видит, за ноль. Если газ есть, прибор станет показывать в нём 0.</source>
        <translation>The instrument will take the gas it now senses as zero. If gas is present, the instrument will read 0 in it.</translation>
    </message>
    <message>
        <source>Отменяется новой установкой нуля на чистом воздухе или командой «Сброс» (заводская градуировка).</source>
        <translation>Undone by setting the zero again in clean air or by &quot;Reset&quot; (factory calibration).</translation>
    </message>
    <message>
        <source>Установить ноль</source>
        <translation>Set zero</translation>
    </message>
    <message>
        <source>Градуировка</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>Прибор примет газ, который он сейчас видит, за %1 и пересчитает чувствительность. Подавайте смесь именно этой концентрации.</source>
        <translation>The instrument will take the gas it now senses as %1 and recompute its sensitivity. Apply a mixture of exactly this concentration.</translation>
    </message>
    <message>
        <source>Отменяется новой градуировкой или командой «Сброс» (заводская градуировка).</source>
        <translation>Undone by a new calibration or by &quot;Reset&quot; (factory calibration).</translation>
    </message>
    <message>
        <source>Градуировать</source>
        <translation>Calibrate</translation>
    </message>
    <message>
        <source>Сброс</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Прибор забудет свою градуировку и ноль и вернётся к заводской градуировке.</source>
        <translation>The instrument will forget its calibration and zero and return to the factory calibration.</translation>
    </message>
    <message>
        <source>Отменить нельзя: ноль и градуировку придётся выполнить заново.</source>
        <translation>Cannot be undone: the zero and the calibration will have to be done again.</translation>
    </message>
    <message>
        <source>Сбросить</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Переключить</source>
        <translation>Switch</translation>
    </message>
    <message>
        <source>Ток вне 3,6–21,0 мА</source>
        <translation>Current outside 3.6–21.0 mA</translation>
    </message>
    <message>
        <source>Ток %1 мА лежит вне 3,6–21,0 мА: токовая петля 4–20 мА будет сигнализировать неисправность (NAMUR NE 43), контроллер может поднять аварию канала.</source>
        <translation>A current of %1 mA lies outside 3.6–21.0 mA: the 4–20 mA loop will signal a fault (NAMUR NE 43), and the controller may raise a channel alarm.</translation>
    </message>
    <message>
        <source>Отменяется записью тока в пределах 3,6–21,0 мА.</source>
        <translation>Undone by writing a current within 3.6–21.0 mA.</translation>
    </message>
    <message>
        <source>Записать</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Прибор перейдёт на служебный протокол ORVIK терминала и перестанет отвечать этой программе.</source>
        <translation>The instrument will switch to the ORVIK terminal service protocol and stop answering this program.</translation>
    </message>
    <message>
        <source>Отменяется только перезапуском прибора (отключением питания).</source>
        <translation>Undone only by restarting the instrument (switching its power off).</translation>
    </message>
    <message>
        <source>Порог</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>Прибор будет сравнивать показания с порогом %1.</source>
        <translation>The instrument will compare its readings with the threshold %1.</translation>
    </message>
    <message>
        <source>Отменяется записью прежнего порога.</source>
        <translation>Undone by writing the previous threshold.</translation>
    </message>
</context>
<context>
    <name>CsvFile</name>
    <message>
        <source>%1: файл больше %2 байт, не прочитан</source>
        <translation>%1: the file is larger than %2 bytes, not read</translation>
    </message>
</context>
<context>
    <name>DbFailure</name>
    <message>
        <source>нет прав на запись</source>
        <translation>no permission to write</translation>
    </message>
    <message>
        <source>база занята другой программой</source>
        <translation>the database is held by another program</translation>
    </message>
    <message>
        <source>файл или папка только для чтения</source>
        <translation>the file or folder is read-only</translation>
    </message>
    <message>
        <source>ошибка записи на диск (нет места или превышен размер файла)</source>
        <translation>disk write error (no space or file size limit exceeded)</translation>
    </message>
    <message>
        <source>файл базы повреждён или это не база</source>
        <translation>the database file is damaged or not a database</translation>
    </message>
    <message>
        <source>нет места на диске</source>
        <translation>no space left on the disk</translation>
    </message>
    <message>
        <source>не могу открыть или создать файл базы</source>
        <translation>cannot open or create the database file</translation>
    </message>
    <message>
        <source>ошибка базы данных, код %1</source>
        <translation>database error, code %1</translation>
    </message>
    <message>
        <source>драйвер базы недоступен</source>
        <translation>the database driver is not available</translation>
    </message>
</context>
<context>
    <name>DevKinds</name>
    <message>
        <source>ОРВИК-X-X1 MB1</source>
        <translation>ORVIK-X-X1 MB1</translation>
    </message>
    <message>
        <source>ОРВИК-X-X1 MB2</source>
        <translation>ORVIK-X-X1 MB2</translation>
    </message>
    <message>
        <source>ОРВИК-X-X1 MB3</source>
        <translation>ORVIK-X-X1 MB3</translation>
    </message>
    <message>
        <source>ОРВИК-X-X1 MB4</source>
        <translation>ORVIK-X-X1 MB4</translation>
    </message>
    <message>
        <source>ОРВИК-X-20</source>
        <translation>ORVIK-X-20</translation>
    </message>
    <message>
        <source>ОРВИК-X-22</source>
        <translation>ORVIK-X-22</translation>
    </message>
</context>
<context>
    <name>EntryRules</name>
    <message>
        <source>нет допустимых значений</source>
        <translation>no valid values</translation>
    </message>
    <message>
        <source>от %1 до %2</source>
        <translation>from %1 to %2</translation>
    </message>
    <message>
        <source>, кроме %1 (коды команд)</source>
        <translation>, except %1 (command codes)</translation>
    </message>
    <message>
        <source> и </source>
        <translation> and </translation>
    </message>
</context>
<context>
    <name>ErrText</name>
    <message>
        <source>Ошибка 01 (неверный адрес регистра) </source>
        <translation>Error 01 (invalid register address) </translation>
    </message>
    <message>
        <source>Ошибка 02 (неверное значение)</source>
        <translation>Error 02 (invalid value)</translation>
    </message>
    <message>
        <source>Ошибка 03</source>
        <translation>Error 03</translation>
    </message>
    <message>
        <source>Ошибка 04</source>
        <translation>Error 04</translation>
    </message>
    <message>
        <source>Ошибка 05</source>
        <translation>Error 05</translation>
    </message>
    <message>
        <source>Ошибка 06</source>
        <translation>Error 06</translation>
    </message>
    <message>
        <source>Нет связи</source>
        <translation>No response</translation>
    </message>
    <message>
        <source>Ошибка 08</source>
        <translation>Error 08</translation>
    </message>
    <message>
        <source>Ошибка 09 (CRC)</source>
        <translation>Error 09 (CRC)</translation>
    </message>
    <message>
        <source>Ошибка 10 (прибор занят)</source>
        <translation>Error 10 (instrument busy)</translation>
    </message>
    <message>
        <source>Ошибка 11 (порт не инициирован)</source>
        <translation>Error 11 (port not initialised)</translation>
    </message>
</context>
<context>
    <name>ExceptionAdvice</name>
    <message>
        <source>Прибор не выполняет такую функцию Modbus. Проверьте, что на этом адресе прибор ORVIK.</source>
        <translation>The instrument does not support this Modbus function. Check that the instrument at this address is an ORVIK.</translation>
    </message>
    <message>
        <source>У прибора нет такого регистра. Обычно это значит, что выбран не тот тип прибора: проверьте тип.</source>
        <translation>The instrument has no such register. This usually means the wrong instrument type is selected: check the type.</translation>
    </message>
    <message>
        <source>Прибор не принял значение. Проверьте, что оно в допустимых пределах для этого прибора.</source>
        <translation>The instrument did not accept the value. Check that it is within the limits of this instrument.</translation>
    </message>
    <message>
        <source>Прибор сообщил о внутренней ошибке или ответил не так, как ожидалось. Повторите; если повторяется, проверьте прибор.</source>
        <translation>The instrument reported an internal error or answered unexpectedly. Try again; if it recurs, check the instrument.</translation>
    </message>
    <message>
        <source>Прибор выполняет команду, ответ будет позже.</source>
        <translation>The instrument is carrying out the command; the answer will come later.</translation>
    </message>
    <message>
        <source>Прибор занят другой работой. Повторите через несколько секунд.</source>
        <translation>The instrument is busy with other work. Try again in a few seconds.</translation>
    </message>
    <message>
        <source>Прибор не ответил. Проверьте адрес, скорость и чётность, питание и линию RS-485.</source>
        <translation>The instrument did not answer. Check the address, speed and parity, the power and the RS-485 line.</translation>
    </message>
    <message>
        <source>Ошибка памяти прибора. Повторите; если повторяется, прибор нужно проверить.</source>
        <translation>Instrument memory error. Try again; if it recurs, the instrument needs checking.</translation>
    </message>
    <message>
        <source>Искажённый ответ или сбой передачи. Проверьте скорость, чётность и линию (помехи, терминаторы).</source>
        <translation>Garbled answer or transmission failure. Check the speed, parity and the line (noise, terminators).</translation>
    </message>
</context>
<context>
    <name>JournalHeader</name>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Порт</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Устройство порта</source>
        <translation>Port device</translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Прибор</source>
        <translation>Instrument</translation>
    </message>
    <message>
        <source>Серийный номер</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Команда</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>Регистр</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>Слово</source>
        <translation>Word</translation>
    </message>
    <message>
        <source>Записано</source>
        <translation>Written</translation>
    </message>
    <message>
        <source>Было</source>
        <translation>Before</translation>
    </message>
    <message>
        <source>Результат</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Прочитано после</source>
        <translation>Read back</translation>
    </message>
    <message>
        <source>Сверка</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>Инженер</source>
        <translation>Engineer</translation>
    </message>
    <message>
        <source>Пользователь</source>
        <translation>System user</translation>
    </message>
    <message>
        <source>Компьютер</source>
        <translation>Computer</translation>
    </message>
    <message>
        <source>Причина</source>
        <translation>Reason</translation>
    </message>
</context>
<context>
    <name>LineList</name>
    <message>
        <source>Строка %1: %2</source>
        <translation>Line %1: %2</translation>
    </message>
    <message>
        <source>ожидалось «%1»</source>
        <translation>&quot;%1&quot; expected</translation>
    </message>
    <message>
        <source>ожидалось «COMn адрес» (n 1…%1, адрес 1…%2)</source>
        <translation>&quot;COMn address&quot; expected (n 1…%1, address 1…%2)</translation>
    </message>
    <message>
        <source>прибор уже в списке</source>
        <translation>the instrument is already in the list</translation>
    </message>
    <message>
        <source>файл больше %1 байт, это не список линии</source>
        <translation>the file is larger than %1 bytes, it is not a line list</translation>
    </message>
</context>
<context>
    <name>LineTable</name>
    <message>
        <source>нет ответа</source>
        <translation>no answer</translation>
    </message>
    <message>
        <source>норма</source>
        <translation>normal</translation>
    </message>
</context>
<context>
    <name>LineTexts</name>
    <message>
        <source> ток фиксирован</source>
        <translation> current fixed</translation>
    </message>
</context>
<context>
    <name>OutcomeWords</name>
    <message>
        <source>Переключен на служебный протокол</source>
        <translation>Switched to the service protocol</translation>
    </message>
    <message>
        <source>прибор по этому адресу — %1</source>
        <translation>the instrument at this address is %1</translation>
    </message>
    <message>
        <source>вне допустимых значений</source>
        <translation>outside the valid values</translation>
    </message>
    <message>
        <source>журнал не записан</source>
        <translation>the journal was not written</translation>
    </message>
    <message>
        <source>команда отменена</source>
        <translation>the command was cancelled</translation>
    </message>
    <message>
        <source>порт занят, команда не дождалась очереди</source>
        <translation>the port is busy, the command did not get its turn</translation>
    </message>
</context>
<context>
    <name>PosixSerialPort</name>
    <message>
        <source>порт занят другой программой</source>
        <translation>the port is held by another program</translation>
    </message>
    <message>
        <source>скорость не поддерживается</source>
        <translation>speed not supported</translation>
    </message>
    <message>
        <source>скорость %1 бод не принята: %2</source>
        <translation>speed %1 baud not accepted: %2</translation>
    </message>
</context>
<context>
    <name>RecordsDb</name>
    <message>
        <source>%1: не могу создать папку</source>
        <translation>%1: cannot create the folder</translation>
    </message>
    <message>
        <source>%1: база записана более новой версией программы (%2)</source>
        <translation>%1: the database was written by a newer version of the program (%2)</translation>
    </message>
</context>
<context>
    <name>Rfc2217SerialPort</name>
    <message>
        <source>скорость не поддерживается</source>
        <translation>speed not supported</translation>
    </message>
    <message>
        <source>связь с сервером порта потеряна</source>
        <translation>connection to the port server lost</translation>
    </message>
</context>
<context>
    <name>RowLabels</name>
    <message>
        <source>Сер. номер</source>
        <translation>Serial No.</translation>
    </message>
    <message>
        <source>Газ, %об.</source>
        <translation>Gas, %vol</translation>
    </message>
    <message>
        <source>t, С</source>
        <translation>t, C</translation>
    </message>
    <message>
        <source>Статус</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Диапазон, %об</source>
        <translation>Range, %vol</translation>
    </message>
    <message>
        <source>Порог №1, %об</source>
        <translation>Threshold 1, %vol</translation>
    </message>
    <message>
        <source>Порог №2, %об</source>
        <translation>Threshold 2, %vol</translation>
    </message>
    <message>
        <source>Газ магн. град-ки, %об</source>
        <translation>Magnetic cal. gas, %vol</translation>
    </message>
    <message>
        <source>Ток, мА</source>
        <translation>Current, mA</translation>
    </message>
    <message>
        <source>Время работы, с</source>
        <translation>Operating time, s</translation>
    </message>
    <message>
        <source>Версия ПО</source>
        <translation>Firmware version</translation>
    </message>
    <message>
        <source>Интервал опросов, с</source>
        <translation>Polling interval, s</translation>
    </message>
    <message>
        <source>Дата</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
</context>
<context>
    <name>ScanProgress</name>
    <message>
        <source>%1 из %2, найдено %3, ещё %4</source>
        <translation>%1 of %2, found %3, %4 left</translation>
    </message>
</context>
<context>
    <name>SystemError</name>
    <message>
        <source>нет такого устройства</source>
        <translation>no such device</translation>
    </message>
    <message>
        <source>нет прав на порт (пользователь не в группе dialout)</source>
        <translation>no permission for the port (the user is not in the dialout group)</translation>
    </message>
    <message>
        <source>устройство занято</source>
        <translation>device busy</translation>
    </message>
    <message>
        <source>устройство отключено или не отвечает</source>
        <translation>device disconnected or not responding</translation>
    </message>
    <message>
        <source>ошибка ввода-вывода (устройство отключено?)</source>
        <translation>input/output error (device disconnected?)</translation>
    </message>
    <message>
        <source>это не последовательный порт</source>
        <translation>not a serial port</translation>
    </message>
    <message>
        <source>параметр не принят устройством</source>
        <translation>setting not accepted by the device</translation>
    </message>
    <message>
        <source>в соединении отказано</source>
        <translation>connection refused</translation>
    </message>
    <message>
        <source>время ожидания истекло</source>
        <translation>timed out</translation>
    </message>
    <message>
        <source>узел недоступен</source>
        <translation>host unreachable</translation>
    </message>
    <message>
        <source>сеть недоступна</source>
        <translation>network unreachable</translation>
    </message>
    <message>
        <source>соединение сброшено</source>
        <translation>connection reset</translation>
    </message>
    <message>
        <source>адрес недоступен</source>
        <translation>address not available</translation>
    </message>
    <message>
        <source>открыто слишком много файлов</source>
        <translation>too many open files</translation>
    </message>
    <message>
        <source>системная ошибка %1 (%2)</source>
        <translation>system error %1 (%2)</translation>
    </message>
    <message>
        <source>такого узла нет</source>
        <translation>no such host</translation>
    </message>
    <message>
        <source>служба имён не отвечает</source>
        <translation>the name service does not answer</translation>
    </message>
    <message>
        <source>ошибка поиска адреса %1 (%2)</source>
        <translation>address lookup error %1 (%2)</translation>
    </message>
</context>
<context>
    <name>TCalibrationHistory</name>
    <message>
        <source>Журнал калибровок</source>
        <translation>Calibration log</translation>
    </message>
    <message>
        <source>Заводской номер</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Экспорт…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>Записей: %1; приборов к проверке: %2</source>
        <translation>Records: %1; instruments due for testing: %2</translation>
    </message>
    <message>
        <source>Экспорт калибровок</source>
        <translation>Export calibrations</translation>
    </message>
    <message>
        <source>Калибровки не экспортированы.</source>
        <translation>Calibrations not exported.</translation>
    </message>
    <message>
        <source>Проверить…</source>
        <translation>Check…</translation>
    </message>
    <message>
        <source>Проверить</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>Фамилия и инициалы проверившего:</source>
        <translation>Name of the person who checked:</translation>
    </message>
    <message>
        <source>Подписано; протокол: %1</source>
        <translation>Signed; certificate: %1</translation>
    </message>
</context>
<context>
    <name>TCalibrationMenu</name>
    <message>
        <source>Сервис</source>
        <translation>Service</translation>
    </message>
    <message>
        <source>Калибровка прибора…</source>
        <translation>Calibrate instrument…</translation>
    </message>
    <message>
        <source>Журнал калибровок…</source>
        <translation>Calibration log…</translation>
    </message>
</context>
<context>
    <name>TCalibrationProcedure</name>
    <message>
        <source>Срок годности баллона истёк: %1</source>
        <translation>The cylinder expired on %1</translation>
    </message>
    <message>
        <source>Концентрация ПГС недопустима для градуировки</source>
        <translation>The span gas concentration is not valid for calibration</translation>
    </message>
    <message>
        <source>Не указана концентрация ПГС</source>
        <translation>The span gas concentration is not given</translation>
    </message>
    <message>
        <source>«Уст. 0»</source>
        <translation>&quot;Set 0&quot;</translation>
    </message>
    <message>
        <source>градуировки на %1 %об</source>
        <translation>calibration at %1 %vol</translation>
    </message>
    <message>
        <source>Отправить команду %1 прибору %2 № %3 (адрес %4)?</source>
        <translation>Send the command %1 to the instrument %2 № %3 (address %4)?</translation>
    </message>
    <message>
        <source>По адресу %1 — %2, а выбран %3: ничего не записано.</source>
        <translation>Address %1 is %2, but %3 is selected: nothing was written.</translation>
    </message>
    <message>
        <source>Прибор не прочитан: %1. Ничего не записано.</source>
        <translation>The instrument was not read: %1. Nothing was written.</translation>
    </message>
    <message>
        <source>запрос не отправлен</source>
        <translation>the request was not sent</translation>
    </message>
    <message>
        <source>Этот прибор принимает команду только при свободном токовом выходе: выход будет освобождён, команда отправлена и выход зафиксирован снова, три записи подряд. На это время заблокируйте сигнализацию на контроллере.</source>
        <translation>This instrument takes the command only with its current output free: the output will be freed, the command sent and the output fixed again, three writes in a row. Inhibit the alarm at the controller for that time.</translation>
    </message>
</context>
<context>
    <name>TCalibrationWindow</name>
    <message>
        <source>Сигнализация на контроллере заблокирована</source>
        <translation>The alarm is inhibited at the controller</translation>
    </message>
    <message>
        <source>Причина освобождения выхода до снятия газа</source>
        <translation>Why the output is released before the gas is gone</translation>
    </message>
    <message>
        <source>Освободить выход</source>
        <translation>Release the output</translation>
    </message>
    <message>
        <source>Снимите газ. Токовый выход будет освобождён, когда показание установится ниже порога 1 (%1 %об).</source>
        <translation>Take the gas away. The current output will be released once the reading settles below threshold 1 (%1 %vol).</translation>
    </message>
    <message>
        <source>стабильно, не ниже порога 1</source>
        <translation>stable, not below threshold 1</translation>
    </message>
    <message>
        <source>
Ноль: до %1 %об, после %2 %об</source>
        <translation>
Zero: as found %1 %vol, as left %2 %vol</translation>
    </message>
    <message>
        <source>
ПГС %1 %об: показание %2 %об (%3), T90 %4 с</source>
        <translation>
Span gas %1 %vol: reading %2 %vol (%3), T90 %4 s</translation>
    </message>
    <message>
        <source>
ПГС %1 %об: до %2 %об (%3), после %4 %об (%5), T90 %6 с</source>
        <translation>
Span gas %1 %vol: as found %2 %vol (%3), as left %4 %vol (%5), T90 %6 s</translation>
    </message>
    <message>
        <source>
Токовый выход: 4 мА — %1 мА, 20 мА — %2 мА</source>
        <translation>
Current output: 4 mA — %1 mA, 20 mA — %2 mA</translation>
    </message>
    <message>
        <source>Калибровка</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>неизвестен</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>Прибор: %1, зав. № %2, адрес %3, %4</source>
        <translation>Instrument: %1, serial no. %2, address %3, %4</translation>
    </message>
    <message>
        <source>стабильно, вне допуска ПГС</source>
        <translation>stable, outside the span gas tolerance</translation>
    </message>
    <message>
        <source>%1: %2, адрес %3, %4</source>
        <translation>%1: %2, address %3, %4</translation>
    </message>
    <message>
        <source>Идёт процедура:
%1

Выйти, прервав её? Токовый выход будет возвращён, в реестр калибровок запишется «Прервано».</source>
        <translation>A procedure is running:
%1

Quit, aborting it? The current output will be put back, and the calibration register will record it as aborted.</translation>
    </message>
    <message>
        <source>Прервать и выйти</source>
        <translation>Abort and quit</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Назад</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Далее</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Прервать</source>
        <translation>Abort</translation>
    </message>
    <message>
        <source>воздух</source>
        <translation>air</translation>
    </message>
    <message>
        <source>Фиксировать токовый выход на время подачи газа</source>
        <translation>Fix the current output while gas is applied</translation>
    </message>
    <message>
        <source>по диапазону</source>
        <translation>by range</translation>
    </message>
    <message>
        <source>Исполнитель</source>
        <translation>Engineer</translation>
    </message>
    <message>
        <source>Объект</source>
        <translation>Site</translation>
    </message>
    <message>
        <source>Позиция</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Вид работ</source>
        <translation>Kind of work</translation>
    </message>
    <message>
        <source>ПГС, %об</source>
        <translation>Span gas, %vol</translation>
    </message>
    <message>
        <source>Баллон (партия)</source>
        <translation>Cylinder (lot)</translation>
    </message>
    <message>
        <source>Газ-разбавитель</source>
        <translation>Balance gas</translation>
    </message>
    <message>
        <source>Годен до</source>
        <translation>Expires</translation>
    </message>
    <message>
        <source>Погрешность ПГС</source>
        <translation>Span gas uncertainty</translation>
    </message>
    <message>
        <source>Полоса стабильности, %об</source>
        <translation>Stability band, %vol</translation>
    </message>
    <message>
        <source>Окно стабильности, с</source>
        <translation>Stability window, s</translation>
    </message>
    <message>
        <source>Предел ожидания, с</source>
        <translation>Wait limit, s</translation>
    </message>
    <message>
        <source>Допуск, %</source>
        <translation>Tolerance, %</translation>
    </message>
    <message>
        <source>Интервал проверок, сут</source>
        <translation>Test interval, days</translation>
    </message>
    <message>
        <source>Допуск токового выхода, мА</source>
        <translation>Current output tolerance, mA</translation>
    </message>
    <message>
        <source> мА</source>
        <translation> mA</translation>
    </message>
    <message>
        <source>Открыть папку</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>Не указан адрес прибора</source>
        <translation>The instrument address is not given</translation>
    </message>
    <message>
        <source>нулевой газ</source>
        <translation>zero gas</translation>
    </message>
    <message>
        <source>ПГС %1 %об</source>
        <translation>span gas %1 %vol</translation>
    </message>
    <message>
        <source>Запись в прибор…</source>
        <translation>Writing to the instrument…</translation>
    </message>
    <message>
        <source>Подайте %1 и нажмите «Далее».</source>
        <translation>Apply %1 and press &quot;Next&quot;.</translation>
    </message>
    <message>
        <source>Подаётся %1; ждём стабильного показания.</source>
        <translation>Applying %1; waiting for a stable reading.</translation>
    </message>
    <message>
        <source>Токовый выход задан на %1 мА. Введите показание миллиамперметра и нажмите «Далее».</source>
        <translation>The current output is set to %1 mA. Enter the milliammeter reading and press &quot;Next&quot;.</translation>
    </message>
    <message>
        <source>стабильно</source>
        <translation>stable</translation>
    </message>
    <message>
        <source>нестабильно</source>
        <translation>unstable</translation>
    </message>
    <message>
        <source>%1 %об — %2, %3 с</source>
        <translation>%1 %vol — %2, %3 s</translation>
    </message>
    <message>
        <source>
Следующая проверка: %1</source>
        <translation>
Next test: %1</translation>
    </message>
    <message>
        <source>
Протокол: %1</source>
        <translation>
Certificate: %1</translation>
    </message>
    <message>
        <source>
Ошибка: %1</source>
        <translation>
Error: %1</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Печать…</source>
        <translation>Print…</translation>
    </message>
    <message>
        <source>Чтение прибора…</source>
        <translation>Reading the instrument…</translation>
    </message>
    <message>
        <source>Файловый менеджер не открылся. Папка сертификатов:
%1</source>
        <translation>No file manager opened. The certificates folder:
%1</translation>
    </message>
</context>
<context>
    <name>TDlgForm</name>
    <message>
        <source>Задать новое значение</source>
        <translation>Set a new value</translation>
    </message>
    <message>
        <source>Задать</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Не число. Пример: 12</source>
        <translation>Not a number. Example: 12</translation>
    </message>
    <message>
        <source>Вне допустимых значений.</source>
        <translation>Outside the valid values.</translation>
    </message>
    <message>
        <source>Не задано: команда не подтверждена.</source>
        <translation>Not set: the command was not confirmed.</translation>
    </message>
    <message>
        <source>Допустимо: </source>
        <translation>Valid: </translation>
    </message>
</context>
<context>
    <name>TGasTrend</name>
    <message>
        <source>График</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Газ, %об.</source>
        <translation>Gas, %vol</translation>
    </message>
    <message>
        <source>Сохранить PNG…</source>
        <translation>Save PNG…</translation>
    </message>
    <message>
        <source>Весь период</source>
        <translation>Whole period</translation>
    </message>
    <message>
        <source>Колесо мыши над графиком меняет масштаб времени</source>
        <translation>The mouse wheel over the chart changes the time scale</translation>
    </message>
    <message>
        <source>ещё %1</source>
        <translation>%1 more</translation>
    </message>
    <message>
        <source>Сохранить график</source>
        <translation>Save chart</translation>
    </message>
    <message>
        <source>Файл не записан: %1</source>
        <translation>File not written: %1</translation>
    </message>
</context>
<context>
    <name>TJournalRecorder</name>
    <message>
        <source>Журнал не записан!</source>
        <translation>Journal not written!</translation>
    </message>
</context>
<context>
    <name>TJournalView</name>
    <message>
        <source>Все</source>
        <translation>All</translation>
    </message>
    <message>
        <source>с</source>
        <translation>from</translation>
    </message>
    <message>
        <source>по</source>
        <translation>to</translation>
    </message>
    <message>
        <source>Журнал</source>
        <translation>Journal</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Экспорт…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>Серийный номер</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Команда</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>Результат</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Журнал не прочитан: %1</source>
        <translation>Journal not read: %1</translation>
    </message>
    <message>
        <source>Записей: %1</source>
        <translation>Records: %1</translation>
    </message>
    <message>
        <source>Последние %1 записей; более ранние найдёт отбор</source>
        <translation>The last %1 records; a filter finds earlier ones</translation>
    </message>
    <message>
        <source>Экспорт журнала</source>
        <translation>Export journal</translation>
    </message>
    <message>
        <source>Файл не записан.</source>
        <translation>File not written.</translation>
    </message>
    <message>
        <source>Проверить записи</source>
        <translation>Check records</translation>
    </message>
    <message>
        <source>%1 (проверено в %2)</source>
        <translation>%1 (checked at %2)</translation>
    </message>
</context>
<context>
    <name>TLineSweep</name>
    <message>
        <source>Найдено приборов на всех скоростях: %1</source>
        <translation>Instruments found at all speeds: %1</translation>
    </message>
</context>
<context>
    <name>TLineTable</name>
    <message>
        <source>Порт</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Прибор</source>
        <translation>Instrument</translation>
    </message>
    <message>
        <source>Сер. номер</source>
        <translation>Serial No.</translation>
    </message>
    <message>
        <source>Газ, %об.</source>
        <translation>Gas, %vol</translation>
    </message>
    <message>
        <source>Состояние</source>
        <translation>State</translation>
    </message>
    <message>
        <source>t, С</source>
        <translation>t, C</translation>
    </message>
    <message>
        <source>Статус</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Порог №1, %об</source>
        <translation>Threshold 1, %vol</translation>
    </message>
    <message>
        <source>Порог №2, %об</source>
        <translation>Threshold 2, %vol</translation>
    </message>
    <message>
        <source>Ответ</source>
        <translation>Answer</translation>
    </message>
    <message>
        <source>Сбои</source>
        <translation>Failures</translation>
    </message>
    <message>
        <source>неизвестен</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>Следующая проверка</source>
        <translation>Next test</translation>
    </message>
</context>
<context>
    <name>TLineView</name>
    <message>
        <source>Список линии (*.orvik-line)</source>
        <translation>Line list (*.orvik-line)</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Линия</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>адрес</source>
        <translation>address</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Убрать</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Открыть список…</source>
        <translation>Open list…</translation>
    </message>
    <message>
        <source>Сохранить список…</source>
        <translation>Save list…</translation>
    </message>
    <message>
        <source>Экспорт CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>Адрес «%1» не принят: допустимы 1…247</source>
        <translation>Address &quot;%1&quot; not accepted: 1…247 allowed</translation>
    </message>
    <message>
        <source>COM%1, адрес %2 уже в списке</source>
        <translation>COM%1, address %2 is already in the list</translation>
    </message>
    <message>
        <source>Сохранить список линии</source>
        <translation>Save line list</translation>
    </message>
    <message>
        <source>Список не сохранён.</source>
        <translation>List not saved.</translation>
    </message>
    <message>
        <source>Открыть список линии</source>
        <translation>Open line list</translation>
    </message>
    <message>
        <source>Список не открыт.</source>
        <translation>List not opened.</translation>
    </message>
    <message>
        <source>Экспорт линии</source>
        <translation>Export line</translation>
    </message>
    <message>
        <source>Таблица не экспортирована.</source>
        <translation>Table not exported.</translation>
    </message>
    <message>
        <source>Приборов: %1</source>
        <translation>Instruments: %1</translation>
    </message>
</context>
<context>
    <name>TMForm</name>
    <message>
        <source>Порт: %1 (%2)
Адрес: %3
Прибор: %4
Заводской номер: %5</source>
        <translation>Port: %1 (%2)
Address: %3
Instrument: %4
Serial number: %5</translation>
    </message>
    <message>
        <source>неизвестен</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>№%1: это %2, выбран %3</source>
        <translation>№%1: this is %2, %3 selected</translation>
    </message>
    <message>
        <source>Выбрать %1</source>
        <translation>Select %1</translation>
    </message>
    <message>
        <source>Связь</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>Порт:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Скорость:</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>Чётность:</source>
        <translation>Parity:</translation>
    </message>
    <message>
        <source>Найти</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Прибор</source>
        <translation>Instrument</translation>
    </message>
    <message>
        <source>Тип:</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>Адрес:</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>Переключить</source>
        <translation>Switch</translation>
    </message>
    <message>
        <source>Переключить на работу с ORVIK терминалом</source>
        <translation>Switch to working with the ORVIK terminal</translation>
    </message>
    <message>
        <source>Показания:</source>
        <translation>Readings:</translation>
    </message>
    <message>
        <source>Задать новый порог</source>
        <translation>Set a new threshold</translation>
    </message>
    <message>
        <source>Задать новую концентрацию газа для магнитной градуировки</source>
        <translation>Set a new gas concentration for magnetic calibration</translation>
    </message>
    <message>
        <source>Указать текущее значение тока (только для границ диапазона)</source>
        <translation>Give the present current value (range ends only)</translation>
    </message>
    <message>
        <source>Авто</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Читать</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Считать текущие показания из прибора</source>
        <translation>Read the present readings from the instrument</translation>
    </message>
    <message>
        <source>Уст. 0</source>
        <translation>Set 0</translation>
    </message>
    <message>
        <source>Установка нуля показаний по концентрации</source>
        <translation>Set the zero of the concentration reading</translation>
    </message>
    <message>
        <source>Градуировка</source>
        <translation>Calibrate</translation>
    </message>
    <message>
        <source>Градуировка показаний по концентрации</source>
        <translation>Calibrate the concentration reading</translation>
    </message>
    <message>
        <source>Сброс</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Сброс градуировки показаний по концентрации к заводской</source>
        <translation>Reset the concentration calibration to the factory one</translation>
    </message>
    <message>
        <source>Ток</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>Фиксировать</source>
        <translation>Fix</translation>
    </message>
    <message>
        <source>4мА</source>
        <translation>4mA</translation>
    </message>
    <message>
        <source>20мА</source>
        <translation>20mA</translation>
    </message>
    <message>
        <source>№%1: Переключен на служебный протокол</source>
        <translation>№%1: Switched to the service protocol</translation>
    </message>
    <message>
        <source>%1; COM%2: эхо линии учтено</source>
        <translation>%1; COM%2: line echo taken into account</translation>
    </message>
    <message>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Найдено приборов: %1</source>
        <translation>Instruments found: %1</translation>
    </message>
    <message>
        <source>Ток зафиксирован</source>
        <translation>Current fixed</translation>
    </message>
    <message>
        <source>

Токовый выход прибора зафиксирован: пока его не освободить, прибор выдаёт заданный ток, а не показания газа.</source>
        <translation>

The instrument&apos;s current output is fixed: until it is released, the instrument outputs the set current, not the gas reading.</translation>
    </message>
    <message>
        <source>Освободить и </source>
        <translation>Release and </translation>
    </message>
    <message>
        <source>Оставить и </source>
        <translation>Keep and </translation>
    </message>
    <message>
        <source>перейти</source>
        <translation>switch</translation>
    </message>
    <message>
        <source>выйти</source>
        <translation>quit</translation>
    </message>
    <message>
        <source>Адрес «%1» не принят: допустимы 1…247; остаётся %2</source>
        <translation>Address &quot;%1&quot; not accepted: 1…247 allowed; %2 stays</translation>
    </message>
    <message>
        <source>COM%1: Не могу открыть порт!</source>
        <translation>COM%1: Cannot open the port!</translation>
    </message>
    <message>
        <source>Ошибка:
 Не могу открыть порт!</source>
        <translation>Error:
 Cannot open the port!</translation>
    </message>
    <message>
        <source>Показания от %1</source>
        <translation>Readings of %1</translation>
    </message>
    <message>
        <source>Команда отменена: порт, адрес или прибор изменены</source>
        <translation>Command cancelled: the port, address or instrument changed</translation>
    </message>
</context>
<context>
    <name>TMenuBar</name>
    <message>
        <source>Файл</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Записывать показания…</source>
        <translation>Log readings…</translation>
    </message>
    <message>
        <source>Экспорт журнала…</source>
        <translation>Export journal…</translation>
    </message>
    <message>
        <source>Открыть папку журнала</source>
        <translation>Open journal folder</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Вид</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Обмен по линии…</source>
        <translation>Line traffic…</translation>
    </message>
    <message>
        <source>График…</source>
        <translation>Trend…</translation>
    </message>
    <message>
        <source>Журнал…</source>
        <translation>Journal…</translation>
    </message>
    <message>
        <source>Линия…</source>
        <translation>Line…</translation>
    </message>
    <message>
        <source>Справка</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Запись показаний остановлена: файл не записан.</source>
        <translation>Readings log stopped: the file was not written.</translation>
    </message>
    <message>
        <source>Записывать показания</source>
        <translation>Log readings</translation>
    </message>
    <message>
        <source>Не могу записать файл показаний.</source>
        <translation>Cannot write the readings file.</translation>
    </message>
    <message>
        <source>Экспорт журнала</source>
        <translation>Export journal</translation>
    </message>
    <message>
        <source>Журнал не экспортирован.</source>
        <translation>Journal not exported.</translation>
    </message>
    <message>
        <source>Файловый менеджер не открылся. Папка журнала:
%1</source>
        <translation>No file manager opened. The journal folder:
%1</translation>
    </message>
    <message>
        <source>Copyright (C) 2026 the ORVIK service utility developers.
Qt распространяется на условиях GNU LGPL v3.</source>
        <translation>Copyright (C) 2026 the ORVIK service utility developers.
Qt is distributed under the GNU LGPL v3.</translation>
    </message>
    <message>
        <source>%1 %2
Qt %3 (собрана с Qt %4)
</source>
        <translation>%1 %2
Qt %3 (built with Qt %4)
</translation>
    </message>
    <message>
        <source>Требовать причину изменений</source>
        <translation>Require a reason for changes</translation>
    </message>
</context>
<context>
    <name>TModbusM</name>
    <message>
        <source>последовательного порта с таким номером нет</source>
        <translation>there is no serial port with this number</translation>
    </message>
</context>
<context>
    <name>TSettingsRestore</name>
    <message>
        <source>Записать отличающиеся</source>
        <translation>Write those that differ</translation>
    </message>
    <message>
        <source>Восстановить настройки прибора</source>
        <translation>Restore instrument settings</translation>
    </message>
    <message>
        <source>Параметр</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>В файле</source>
        <translation>In the file</translation>
    </message>
    <message>
        <source>В приборе</source>
        <translation>In the instrument</translation>
    </message>
    <message>
        <source>Результат</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Файл: %1, заводской номер %2, сохранён %3</source>
        <translation>File: %1, serial number %2, saved %3</translation>
    </message>
    <message>
        <source>Прибор:
</source>
        <translation>Instrument:
</translation>
    </message>
    <message>
        <source>

Будет записано:
</source>
        <translation>

To be written:
</translation>
    </message>
    <message>
        <source>Записать</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Настройки восстановлены.</source>
        <translation>Settings restored.</translation>
    </message>
    <message>
        <source>Не восстановлено настроек: %1.</source>
        <translation>Settings not restored: %1.</translation>
    </message>
    <message>
        <source>Настройки прибора совпадают с сохранёнными.</source>
        <translation>The instrument settings are the same as the saved ones.</translation>
    </message>
</context>
<context>
    <name>TSettingsRestoreRun</name>
    <message>
        <source>Запись остановлена на «%1»: %2.</source>
        <translation>Writing stopped at “%1”: %2.</translation>
    </message>
    <message>
        <source>Ничего не записано: прибор не прочитан — %1.</source>
        <translation>Nothing written: the instrument was not read — %1.</translation>
    </message>
    <message>
        <source>Прибор не прочитан после записи: проверьте связь и восстановите настройки ещё раз.</source>
        <translation>The instrument was not read after writing: check the link and restore the settings again.</translation>
    </message>
    <message>
        <source>совпадает</source>
        <translation>same</translation>
    </message>
    <message>
        <source>отличается</source>
        <translation>differs</translation>
    </message>
    <message>
        <source>записано</source>
        <translation>written</translation>
    </message>
    <message>
        <source>не принято прибором</source>
        <translation>not accepted by the instrument</translation>
    </message>
    <message>
        <source>не записано: вне допустимых значений</source>
        <translation>not written: outside the valid values</translation>
    </message>
</context>
<context>
    <name>TSettingsTransfer</name>
    <message>
        <source>Настройки прибора (*.orvik);;Все файлы (*)</source>
        <translation>Instrument settings (*.orvik);;All files (*)</translation>
    </message>
    <message>
        <source>Прибор не прочитан: проверьте адрес, тип прибора и связь.</source>
        <translation>The instrument was not read: check the address, the instrument type and the link.</translation>
    </message>
    <message>
        <source>Сохранить настройки прибора…</source>
        <translation>Save instrument settings…</translation>
    </message>
    <message>
        <source>Восстановить настройки прибора…</source>
        <translation>Restore instrument settings…</translation>
    </message>
    <message>
        <source>Сохранить настройки прибора</source>
        <translation>Save instrument settings</translation>
    </message>
    <message>
        <source>У прибора %1 нет настроек, которые можно сохранить.</source>
        <translation>The instrument %1 has no settings that can be saved.</translation>
    </message>
    <message>
        <source>Настройки прибора %1 сохранены в файл %2</source>
        <translation>The settings of instrument %1 were saved to the file %2</translation>
    </message>
    <message>
        <source>Файл не записан.</source>
        <translation>File not written.</translation>
    </message>
    <message>
        <source>Восстановить настройки прибора</source>
        <translation>Restore instrument settings</translation>
    </message>
    <message>
        <source>Файл не принят: это не файл настроек прибора.</source>
        <translation>File not accepted: it is not an instrument settings file.</translation>
    </message>
    <message>
        <source>Настройки не восстановлены: в файле настройки прибора %1, а прибор по адресу %2 — %3. Настройки переносятся только на прибор того же типа.</source>
        <translation>Settings not restored: the file holds the settings of %1, and the instrument at address %2 is %3. Settings are carried only to an instrument of the same type.</translation>
    </message>
</context>
<context>
    <name>TSweepWindow</name>
    <message>
        <source>Скорость</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>Чётность</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Прибор</source>
        <translation>Instrument</translation>
    </message>
    <message>
        <source>Серийный номер</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>До первых настроек, на которых ответили</source>
        <translation>Up to the first settings that got an answer</translation>
    </message>
    <message>
        <source>Найти</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Взять настройки</source>
        <translation>Take settings</translation>
    </message>
    <message>
        <source>Найти на всех скоростях</source>
        <translation>Find at all speeds</translation>
    </message>
    <message>
        <source>Найти на всех скоростях…</source>
        <translation>Find at all speeds…</translation>
    </message>
    <message>
        <source>Идёт поиск в главном окне: сначала остановите его</source>
        <translation>A search runs in the main window: stop it first</translation>
    </message>
    <message>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>В окне: %1, адрес %2</source>
        <translation>In the window: %1, address %2</translation>
    </message>
    <message>
        <source>%1, %2: №%3 из %4, ещё %5</source>
        <translation>%1, %2: №%3 of %4, %5 left</translation>
    </message>
    <message>
        <source>Настройки %1 из %2, найдено приборов: %3</source>
        <translation>Settings %1 of %2, instruments found: %3</translation>
    </message>
    <message>
        <source>не определён</source>
        <translation>not determined</translation>
    </message>
    <message>
        <source>Остановлено, найдено приборов: %1</source>
        <translation>Stopped, instruments found: %1</translation>
    </message>
    <message>
        <source>Найдено приборов: %1</source>
        <translation>Instruments found: %1</translation>
    </message>
    <message>
        <source>Ни на одной скорости не ответил ни один прибор</source>
        <translation>No instrument answered at any speed</translation>
    </message>
    <message>
        <source>%1: готово</source>
        <translation>%1: done</translation>
    </message>
</context>
<context>
    <name>TWindowSettings</name>
    <message>
        <source>Список %1 не открыт: %2</source>
        <translation>List %1 not opened: %2</translation>
    </message>
</context>
<context>
    <name>TTrafficModel</name>
    <message>
        <source>чужой кадр</source>
        <translation>foreign frame</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Направление</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Функция</source>
        <translation>Function</translation>
    </message>
    <message>
        <source>Байты</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>Результат</source>
        <translation>Result</translation>
    </message>
</context>
<context>
    <name>TTrafficMonitor</name>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Обмен по линии</source>
        <translation>Line traffic</translation>
    </message>
    <message>
        <source>Очистить</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Сохранить…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>Пауза: пропущено кадров %1</source>
        <translation>Paused: %1 frames skipped</translation>
    </message>
    <message>
        <source>Сохранить обмен</source>
        <translation>Save traffic</translation>
    </message>
    <message>
        <source>Файл не записан.</source>
        <translation>File not written.</translation>
    </message>
</context>
<context>
    <name>TcpConnect</name>
    <message>
        <source>адрес %1 не найден: %2</source>
        <translation>address %1 not found: %2</translation>
    </message>
    <message>
        <source>адрес %1 не найден за %2 с</source>
        <translation>address %1 not found within %2 s</translation>
    </message>
    <message>
        <source>нет соединения с %1:%2 за %3 с</source>
        <translation>no connection to %1:%2 within %3 s</translation>
    </message>
    <message>
        <source>нет соединения с %1:%2: %3</source>
        <translation>no connection to %1:%2: %3</translation>
    </message>
</context>
<context>
    <name>TrafficModel</name>
    <message>
        <source>%1 исключение %2</source>
        <translation>%1 exception %2</translation>
    </message>
</context>
<context>
    <name>SessionEngineer</name>
    <message>
        <source>Инженер</source>
        <translation>Engineer</translation>
    </message>
    <message>
        <source>Фамилия и инициалы инженера, выполняющего работы.
Журнал записывает их с каждой командой этого сеанса.</source>
        <translation>Name of the engineer doing the work.
The journal records it with every command of this session.</translation>
    </message>
</context>
<context>
    <name>MsgBox</name>
    <message>
        <source>Причина:</source>
        <translation>Reason:</translation>
    </message>
</context>
</TS>
