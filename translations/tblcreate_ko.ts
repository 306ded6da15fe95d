<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR" sourcelanguage="en">
<context>
    <name>Connection</name>
    <message numerus="yes">
        <source>Another user or program is using the table: the statement waited %n second(s) for it and gave up.</source>
        <translation>
            <numerusform>다른 사용자나 프로그램이 테이블을 사용하고 있어서 %n초 동안 기다리다가 그만두었습니다.</numerusform>
        </translation>
    </message>
</context>
</TS>
