<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR" sourcelanguage="en">
<context>
    <name>AliasCheck</name>
    <message>
        <source>connecting</source>
        <translation>연결</translation>
    </message>
    <message>
        <source>student, the table the window opens with (select * From student)</source>
        <translation>student: 창이 처음에 여는 테이블 (select * From student)</translation>
    </message>
    <message>
        <source>%1 with %2 (read by the fill of a new table)</source>
        <translation>%1 테이블의 %2 열 (새 테이블을 채울 때 읽음)</translation>
    </message>
    <message>
        <source>(the database ignores the case of names: creating student mends this too)</source>
        <translation>(이 데이터베이스는 이름의 대소문자를 가리지 않으므로 student를 만들면 이것도 해결됩니다)</translation>
    </message>
    <message>
        <source>no column %1 under the name the fill uses</source>
        <translation>채우기가 쓰는 이름의 %1 열이 없습니다</translation>
    </message>
    <message>
        <source>creating and dropping a table</source>
        <translation>테이블 만들기와 삭제</translation>
    </message>
    <message>
        <source>%1 (rolled back)</source>
        <translation>%1 (되돌림)</translation>
    </message>
</context>
<context>
    <name>AliasConfig</name>
    <message>
        <source>the engine's configuration file %1 is not a valid INI file (comments start with ';', not '#')</source>
        <translation>엔진 설정 파일 %1은(는) 올바른 INI 파일이 아닙니다 (주석은 '#'이 아니라 ';'로 시작합니다)</translation>
    </message>
    <message>
        <source>the engine's configuration file %1 cannot be read</source>
        <translation>엔진 설정 파일 %1을(를) 읽을 수 없습니다</translation>
    </message>
    <message>
        <source>alias '%1' is not defined: the engine's configuration file %2 does not exist (%3 makes the demo database and its alias)</source>
        <translation>별칭 '%1'이(가) 정의되어 있지 않습니다: 엔진 설정 파일 %2이(가) 없습니다 (%3 명령이 예제 데이터베이스와 그 별칭을 만듭니다)</translation>
    </message>
    <message>
        <source>alias '%1' is not defined in %2 (%3 makes the demo database and its alias)</source>
        <translation>별칭 '%1'이(가) 정의되어 있지 않습니다: %2에 없습니다 (%3 명령이 예제 데이터베이스와 그 별칭을 만듭니다)</translation>
    </message>
    <message>
        <source>alias '%1' names an unknown driver '%2' (known: %3)</source>
        <translation>별칭 '%1'의 드라이버 '%2'을(를) 알 수 없습니다 (쓸 수 있는 드라이버: %3)</translation>
    </message>
    <message>
        <source>alias '%1' names no database</source>
        <translation>별칭 '%1'에 데이터베이스가 지정되어 있지 않습니다</translation>
    </message>
    <message>
        <source>alias '%1' has an invalid port '%2'</source>
        <translation>별칭 '%1'의 포트 '%2'이(가) 올바르지 않습니다</translation>
    </message>
    <message>
        <source>alias '%1' has an invalid lock_timeout '%2' (whole seconds from 1 to %3)</source>
        <translation>별칭 '%1'의 lock_timeout '%2'이(가) 올바르지 않습니다 (1에서 %3까지의 정수 초)</translation>
    </message>
</context>
<context>
    <name>AliasSection</name>
    <message>
        <source>cannot create the folder of %1</source>
        <translation>%1의 폴더를 만들 수 없습니다</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1에 쓸 수 없습니다: %2</translation>
    </message>
</context>
<context>
    <name>Client</name>
    <message>
        <source>the driver of this alias logs in</source>
        <translation>이 별칭의 드라이버는 로그인해서 연결합니다</translation>
    </message>
    <message>
        <source>this driver keeps no database in a file of its own</source>
        <translation>이 드라이버는 데이터베이스를 자기 파일에 두지 않습니다</translation>
    </message>
    <message>
        <source>alias '%1' names several ports; this driver takes one, or each host's own in host as host:port</source>
        <translation>별칭 '%1'에 포트가 여러 개 있습니다. 이 드라이버는 포트를 하나만 받거나, 호스트마다 host에 host:port로 받습니다</translation>
    </message>
</context>
<context>
    <name>Connection</name>
    <message numerus="yes">
        <source>Another user or program is using the table: the statement waited %n second(s) for it and gave up.</source>
        <translation>
            <numerusform>다른 사용자나 프로그램이 테이블을 사용하고 있어서 %n초 동안 기다리다가 그만두었습니다.</numerusform>
        </translation>
    </message>
    <message>
        <source>alias '%1' names an unknown driver '%2'</source>
        <translation>별칭 '%1'의 드라이버 '%2'을(를) 알 수 없습니다</translation>
    </message>
    <message>
        <source>the Qt SQL driver %1 for '%2' is not installed</source>
        <translation>'%2'에 필요한 Qt SQL 드라이버 %1이(가) 설치되어 있지 않습니다</translation>
    </message>
    <message>
        <source>login cancelled</source>
        <translation>로그인이 취소되었습니다</translation>
    </message>
    <message>
        <source>zero-length delimited identifier at or near """"</source>
        <translation>"" 부근에 길이가 0인 구분 식별자가 있습니다</translation>
    </message>
    <message>
        <source>the statement holds a NUL character (%1), where every database driver would end the text</source>
        <translation>문장에 NUL 문자(%1)가 있습니다. 모든 데이터베이스 드라이버는 그 자리에서 텍스트를 끝냅니다</translation>
    </message>
    <message>
        <source>the statement holds half of a UTF-16 surrogate pair (%1), which is no character of its own</source>
        <translation>문장에 UTF-16 서로게이트 쌍의 절반(%1)이 있습니다. 그것만으로는 문자가 아닙니다</translation>
    </message>
    <message>
        <source>the name "%1" holds a NUL character (%2), where every database driver would end the text</source>
        <translation>이름 "%1"에 NUL 문자(%2)가 있습니다. 모든 데이터베이스 드라이버는 그 자리에서 텍스트를 끝냅니다</translation>
    </message>
    <message>
        <source>the name "%1" holds half of a UTF-16 surrogate pair (%2), which is no character of its own</source>
        <translation>이름 "%1"에 UTF-16 서로게이트 쌍의 절반(%2)이 있습니다. 그것만으로는 문자가 아닙니다</translation>
    </message>
    <message>
        <source>the name "%1" is %2 bytes long, but this server keeps only the first %3 bytes of a name</source>
        <translation>이름 "%1"은(는) %2바이트이지만, 이 서버는 이름의 처음 %3바이트만 보관합니다</translation>
    </message>
    <message>
        <source>the connection is busy with another statement</source>
        <translation>연결이 다른 문장을 실행하는 중입니다</translation>
    </message>
    <message>
        <source>the statement holds a character beyond U+FFFF (%1), which this database's driver cannot pass on</source>
        <translation>문장에 U+FFFF 너머의 문자(%1)가 있습니다. 이 데이터베이스의 드라이버는 그 문자를 그대로 넘기지 못합니다</translation>
    </message>
    <message>
        <source>the name "%1" holds a character beyond U+FFFF (%2), which this database's driver cannot pass on</source>
        <translation>이름 "%1"에 U+FFFF 너머의 문자(%2)가 있습니다. 이 데이터베이스의 드라이버는 그 문자를 그대로 넘기지 못합니다</translation>
    </message>
    <message>
        <source>the statement holds the character %1, which this database's driver cannot pass on</source>
        <translation>문장에 문자 %1이(가) 있습니다. 이 데이터베이스의 드라이버는 그 문자를 그대로 넘기지 못합니다</translation>
    </message>
    <message>
        <source>the name "%1" holds the character %2, which this database's driver cannot pass on</source>
        <translation>이름 "%1"에 문자 %2이(가) 있습니다. 이 데이터베이스의 드라이버는 그 문자를 그대로 넘기지 못합니다</translation>
    </message>
    <message>
        <source>No server of alias '%1' could take the command: each is down, cannot be reached or takes no change.</source>
        <translation>별칭 '%1'의 어느 서버도 명령을 받을 수 없었습니다. 서버가 꺼져 있거나, 연결할 수 없거나, 변경을 받지 않습니다.</translation>
    </message>
    <message>
        <source>The server takes this login only over an encrypted (TLS) connection, and this one was not encrypted.</source>
        <translation>서버가 이 로그인을 암호화된(TLS) 연결로만 받는데, 이 연결은 암호화되지 않았습니다.</translation>
    </message>
    <message>
        <source>The server is read-only (a standby): it takes no change.</source>
        <translation>서버가 읽기 전용(대기 서버)이어서 변경을 받지 않습니다.</translation>
    </message>
</context>
<context>
    <name>ConsoleLogin</name>
    <message>
        <source>Password for %1 on alias %2: </source>
        <translation>별칭 %2의 %1 비밀번호: </translation>
    </message>
</context>
<context>
    <name>DbEngineTool</name>
    <message>
        <source>usage: dbengine aliases
       dbengine demo [FILE]
       dbengine check ALIAS

  aliases      list the aliases and the configuration file that defines them
  demo [FILE]  create the demo database (by default under $XDG_DATA_HOME/dbengine)
               and, when no alias [haksa] is defined, the alias for it;
               nothing that exists is ever overwritten
  check ALIAS  check that the alias holds what the program needs;
               exit status 0 only when it does
</source>
        <translation>사용법: dbengine aliases
        dbengine demo [FILE]
        dbengine check ALIAS

  aliases      별칭 목록과 그것을 정의한 설정 파일을 보여 줍니다
  demo [FILE]  예제 데이터베이스를 만들고(기본 위치: $XDG_DATA_HOME/dbengine),
               별칭 [haksa]가 없으면 그 별칭도 만듭니다.
               이미 있는 것은 절대 덮어쓰지 않습니다
  check ALIAS  별칭이 프로그램에 필요한 것을 갖추었는지 검사합니다.
               갖추었을 때만 종료 상태가 0입니다
</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%2의 %1</translation>
    </message>
    <message>
        <source>No alias is defined: the configuration file %1 does not exist.</source>
        <translation>정의된 별칭이 없습니다: 설정 파일 %1이(가) 없습니다.</translation>
    </message>
    <message>
        <source>%1 makes the demo database and its alias.</source>
        <translation>%1 명령이 예제 데이터베이스와 그 별칭을 만듭니다.</translation>
    </message>
    <message>
        <source>Aliases defined in %1:</source>
        <translation>%1에 정의된 별칭:</translation>
    </message>
    <message>
        <source>(unusable: %1)</source>
        <translation>(쓸 수 없음: %1)</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(없음)</translation>
    </message>
    <message>
        <source>DBENGINE_CONFIG is set but empty; unset it or name the engine's configuration file</source>
        <translation>DBENGINE_CONFIG가 설정되어 있지만 비어 있습니다. 설정을 지우거나 엔진 설정 파일의 이름을 넣으세요</translation>
    </message>
    <message>
        <source>The alias [%1] is already defined in %2; nothing was changed.</source>
        <translation>별칭 [%1]은(는) 이미 %2에 정의되어 있습니다. 아무것도 바꾸지 않았습니다.</translation>
    </message>
    <message>
        <source>Using the existing database %1</source>
        <translation>기존 데이터베이스 %1을(를) 씁니다</translation>
    </message>
    <message>
        <source>the demo files (share/tblcreate/demo) are not installed</source>
        <translation>예제 파일(share/tblcreate/demo)이 설치되어 있지 않습니다</translation>
    </message>
    <message>
        <source>Created the demo database %1</source>
        <translation>예제 데이터베이스 %1을(를) 만들었습니다</translation>
    </message>
    <message>
        <source>The alias [%1] is already defined in %2 and was left as it is.</source>
        <translation>별칭 [%1]은(는) 이미 %2에 정의되어 있어 그대로 두었습니다.</translation>
    </message>
    <message>
        <source>Added the alias [%1] for %2 to %3</source>
        <translation>%2을(를) 가리키는 별칭 [%1]을(를) %3에 추가했습니다</translation>
    </message>
    <message>
        <source>cannot copy %1 to %2</source>
        <translation>%1을(를) %2(으)로 복사할 수 없습니다</translation>
    </message>
    <message>
        <source>Alias %1: %2, defined in %3</source>
        <translation>별칭 %1: %2, 정의된 곳: %3</translation>
    </message>
    <message>
        <source>ok       %1</source>
        <translation>정상     %1</translation>
    </message>
    <message>
        <source>WRONG    %1: %2</source>
        <translation>문제     %1: %2</translation>
    </message>
    <message>
        <source>  mend:  %1</source>
        <translation>  해결:  %1</translation>
    </message>
    <message>
        <source>The alias %1 is ready.</source>
        <translation>별칭 %1은(는) 쓸 준비가 되었습니다.</translation>
    </message>
    <message>
        <source>The alias %1 is not ready: %2 of %3 checks failed.</source>
        <translation>별칭 %1은(는) 쓸 준비가 되지 않았습니다: 검사 %3개 중 %2개가 실패했습니다.</translation>
    </message>
</context>
<context>
    <name>DbError</name>
    <message>
        <source>unknown database error</source>
        <translation>알 수 없는 데이터베이스 오류</translation>
    </message>
</context>
<context>
    <name>DemoDatabase</name>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1을(를) 읽을 수 없습니다: %2</translation>
    </message>
    <message>
        <source>loading the demo failed: %1</source>
        <translation>예제 데이터를 넣지 못했습니다: %1</translation>
    </message>
    <message>
        <source>%1 already exists; it is left as it is</source>
        <translation>%1이(가) 이미 있어 그대로 두었습니다</translation>
    </message>
    <message>
        <source>cannot create %1: %2</source>
        <translation>%1을(를) 만들 수 없습니다: %2</translation>
    </message>
    <message>
        <source>cannot create the folder %1</source>
        <translation>폴더 %1을(를) 만들 수 없습니다</translation>
    </message>
    <message>
        <source>cannot create a file in %1: %2</source>
        <translation>%1에 파일을 만들 수 없습니다: %2</translation>
    </message>
</context>
<context>
    <name>Dialect</name>
    <message>
        <source>(give the alias's user the right to create and drop tables)</source>
        <translation>(별칭의 사용자에게 테이블을 만들고 삭제할 권한을 주세요)</translation>
    </message>
</context>
<context>
    <name>EngineTable</name>
    <message>
        <source>%1 does not exist</source>
        <translation>%1이(가) 없습니다</translation>
    </message>
    <message>
        <source>the engine for the driver '%1' is not installed; the package %2 brings it (%3)</source>
        <translation>드라이버 '%1'의 엔진이 설치되어 있지 않습니다. %2 패키지를 설치하십시오 (%3)</translation>
    </message>
</context>
<context>
    <name>FirebirdClient</name>
    <message>
        <source>database file %1 does not exist</source>
        <translation>데이터베이스 파일 %1이(가) 없습니다</translation>
    </message>
    <message>
        <source>the connection to the database is closed</source>
        <translation>데이터베이스 연결이 닫혀 있습니다</translation>
    </message>
    <message>
        <source>%1 already exists; it is left as it is</source>
        <translation>%1이(가) 이미 있어 그대로 두었습니다</translation>
    </message>
</context>
<context>
    <name>HeapBlockIndex</name>
    <message>
        <source>the server's count of the table's blocks did not come back whole</source>
        <translation>서버가 테이블 블록마다 센 행의 수를 온전히 돌려주지 않았습니다</translation>
    </message>
</context>
<context>
    <name>MariaDbClient</name>
    <message>
        <source>The database cluster refused the statement: its servers may not replicate it as the cluster&apos;s rules (wsrep_mode) stand, for example a table without a primary key.</source>
        <translation>데이터베이스 클러스터가 이 명령을 거부했습니다: 클러스터의 규칙(wsrep_mode)으로는 서버들이 이 명령을 복제할 수 없습니다. 예를 들어 기본 키가 없는 테이블이 그렇습니다.</translation>
    </message>
</context>
<context>
    <name>PgAsyncStatement</name>
    <message>
        <source>no connection</source>
        <translation>연결이 없습니다</translation>
    </message>
</context>
<context>
    <name>PgDialect</name>
    <message>
        <source>(the connection is read-only: a standby server, or default_transaction_read_only set for the database or user; point the alias at the primary server, or turn it off with ALTER DATABASE %1 SET default_transaction_read_only = off;)</source>
        <translation>(연결이 읽기 전용입니다: 대기 서버이거나, 데이터베이스나 사용자에 default_transaction_read_only가 설정되어 있습니다. 별칭이 주 서버를 가리키게 하거나, ALTER DATABASE %1 SET default_transaction_read_only = off;로 끄세요)</translation>
    </message>
</context>
<context>
    <name>PgLogin</name>
    <message>
        <source>out of memory while connecting</source>
        <translation>연결하는 중에 메모리가 모자랍니다</translation>
    </message>
</context>
<context>
    <name>ScrollCursor</name>
    <message>
        <source>the server did not say how many rows the cursor moved over</source>
        <translation>서버가 커서가 지나간 행의 수를 알려 주지 않았습니다</translation>
    </message>
</context>
<context>
    <name>SqliteClient</name>
    <message>
        <source>database file %1 does not exist</source>
        <translation>데이터베이스 파일 %1이(가) 없습니다</translation>
    </message>
    <message>
        <source>%1 is not a database file</source>
        <translation>%1은(는) 데이터베이스 파일이 아닙니다</translation>
    </message>
    <message>
        <source>the alias opens the database file %1 read-only</source>
        <translation>별칭이 데이터베이스 파일 %1을(를) 읽기 전용으로 엽니다</translation>
    </message>
    <message>
        <source>this user may not write the database file %1, so it was opened read-only</source>
        <translation>이 사용자는 데이터베이스 파일 %1에 쓸 수 없어서 읽기 전용으로 열었습니다</translation>
    </message>
    <message>
        <source>cannot open %1: %2</source>
        <translation>%1을(를) 열 수 없습니다: %2</translation>
    </message>
</context>
<context>
    <name>SqliteDialect</name>
    <message>
        <source>(remove QSQLITE_OPEN_READONLY from the options of [%1] in %2)</source>
        <translation>(%2의 [%1] options에서 QSQLITE_OPEN_READONLY를 지우세요)</translation>
    </message>
    <message>
        <source>(make %1 and its folder writable for this user)</source>
        <translation>(이 사용자가 %1과(와) 그 폴더에 쓸 수 있게 하세요)</translation>
    </message>
</context>
</TS>