/* The grammar of Orvan-BASIC: a yacc-style LALR(1) automaton over the token codes 300 to 538.
 * The rules of every statement family are here; their building actions join them later.
 * A routine is closed when its END has been shifted: an action in a state with a default
 * reduction also runs in front of a syntax error, and must not leave the routine's scope.
 * Empty nonterminals named scanmode_* switch the scanner's mode before the next name is read:
 * each must be reduced without a lookahead (tst_grammarreport checks bison's report). */

%code requires {
#include "frontend/Scanner.h"
#define ORVSTYPE_IS_TRIVIAL 1
#define YYSTYPE_IS_TRIVIAL 1
}

%code {
#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "frontend/DeviceActions.h"
#include "frontend/IntermediateCode.h"
#include "frontend/DeviceDrivers.h"
#include "frontend/FrontendMessages.h"
#include "frontend/ExpressionActions.h"
#include "frontend/ExpressionBuilders.h"
#include "frontend/FlashData.h"
#include "frontend/FrontendState.h"
#include "frontend/GrammarActions.h"
#include "frontend/PseudoInstructions.h"
#include "frontend/StructureChecks.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"

#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
/* Grown stacks come from the compile arena: a fatal message leaves the parser by an exception,
 * past the parser's own release, and the arena still takes them back. */
#define YYSTACK_ALLOC frontendAllocate
#define OP(value) static_cast<Operand *>(value)

static int orvlex();
static void orverror(const char* message);

/* Abandons the rest of the line, unless the pending lookahead is its line end already. */
#define SKIP_REST_OF_LINE() do { if (orvchar != TOK_SP_LF) skipToEndOfLine(); } while (0)
/* A message of an error alternative names the line of the token at which the error was found,
 * as the syntax error report does: also on a line that a continuation went on to. */
#define REPORT_AT_ERROR(id) reportSourceMessage(id, QByteArray(), orvchar == TOK_SP_LF ? 0 : compilerState().currentLine - 1, SeverityError)
/* After an errstmt has taken the line end: the statement ends as if the line end followed. */
#define LINE_END_AGAIN() do { orvchar = TOK_SP_LF; orvlval.code = SP_LF; yyerrok; } while (0)
/* A numeric variable named alone: varident's action, which the rules that take SP_Variable in
 * place of varident run themselves to save a reduction. */
static Operand *plainVariable(SymbolEntry *variable) { return variableOperand(variable, SP_Variable); }
}

%define api.prefix {orv}
%define api.value.type {TokenValue}
%define api.token.prefix {TOK_}
/* The parser's token kinds are the scanner's codes less one offset: the tokens are declared in
 * the order of their codes, SP_AND (300) first, UNUSED_315 filling the one gap. orvlex takes
 * the offset off once per token, where the parser would look each code up at every step. */
%define api.token.raw

/* Accepted conflicts, each taken as a shift: thirteen on the error token, between an error
 * alternative and a reduction that only a real token could ask for (the parser never reduces
 * on error, so the error alternative is the one taken); the ";" after a DATA FILTER, which
 * starts its second filter; and the ")" after the lone index of a numeric or a string array,
 * which closes the array rather than ending an index list first. */
%expect 16

%token SP_AND
%token SP_OR
%token SP_XOR
%token SP_NOT
%token SP_L
%token SP_LE
%token SP_G
%token SP_GE
%token SP_NE
%token SP_E
%token SP_Assign
%token SP_Plus
%token SP_Minus
%token SP_Times
%token SP_Divide
%token UNUSED_315
%token SP_BITAND
%token SP_BITOR
%token SP_BITXOR
%token SP_SHL
%token SP_SHR
%token SP_SAL
%token SP_SAR
%token SP_SHRA
%token SP_UMINUS
%token SP_LBRAC
%token SP_RBRAC
%token SP_LB
%token SP_RB
%token SP_Comma
%token SP_Colon
%token SP_Semicolon
%token SP_Point
%token SP_LF
%token SP_ARRAY
%token SP_STRING
%token SP_OF
%token SP_CALL
%token SP_SUBR
%token SP_RETURN
%token SP_PROGRAM
%token SP_END
%token SP_NOP
%token SP_IF
%token SP_THEN
%token SP_ELSE
%token SP_ENDIF
%token SP_SWITCH_INDEX
%token SP_SWITCH
%token SP_CASE
%token SP_DEFAULT
%token SP_ENDSW
%token SP_FOR
%token SP_TO
%token SP_DOWNTO
%token SP_STEP
%token SP_NEXT
%token SP_LOOP
%token SP_ENDLOOP
%token SP_GOTO
%token SP_LABEL
%token SP_WHILE
%token SP_DO
%token SP_ENDW
%token SP_SET_BIT
%token SP_RES_BIT
%token SP_INV_BIT
%token SP_PEEK_FLASH
%token SP_POKE_FLASH
%token SP_ERASE_FLASH
%token SP_CHECK_FLASH
%token SP_WAIT
%token SP_WAIT_FOR
%token SP_WAIT_FOR_NEXT
%token SP_SET_DATE
%token SP_SET_TIME
%token SP_SET_DATE_TIME
%token SP_ENABLE_TSW
%token SP_DISABLE_TSW
%token SP_RUN_TASK
%token SP_STOP_TASK
%token SP_EXIT_TASK
%token SP_CONT_TASK
%token SP_RELEASE_TASK
%token SP_SET_TASK_PRIO
%token SP_FIFO
%token SP_CLEAR_FIFO
%token SP_START_FIFO
%token SP_INTEGRAL_FIFO
%token SP_PUTU_FIFO
%token SP_PUT_FIFO
%token SP_GET_FIFO
%token SP_UNGET_FIFO
%token SP_FIFOVar
%token SP_DEFAULT_IN
%token SP_DEFAULT_OUT
%token SP_DEF_DEVICE
%token SP_OPEN
%token SP_CLOSE
%token SP_GET
%token SP_PUT
%token SP_GET_CTRL
%token SP_PUT_CTRL
%token SP_INPUT
%token SP_INPUT_LINE
%token SP_PRINT
%token SP_PRINT_USING
%token SP_USING
%token SP_TABS
%token SP_FRAME
%token SP_IN
%token SP_OUT
%token SP_DIR_PIN
%token SP_DIR_PINS
%token SP_DIR_PORT
%token SP_DIR_OUT
%token SP_DIR_IN
%token SP_DeviceNum
%token SP_DeviceId
%token SP_Tab
%token SP_Spc
%token SP_PRN_CR_LF
%token SP_PRN_TAB_Var
%token SP_PRN_SPC_Var
%token SP_PRN_STDTab
%token SP_POP
%token SP_PUSH
%token SP_SWAP
%token SP_LabelName
%token SP_Name
%token SP_Name_FORWARD
%token SP_String_Name
%token SP_STRING_Text
%token SP_STRING_Code
%token SP_Variable
%token SP_ARRAYVar
%token SP_ARRAYStrVar
%token SP_STRINGVar
%token SP_STRINGDimVar
%token SP_TempVar
%token SP_TempStrVar
%token SP_Process
%token SP_Subroutine
%token SP_StdFunc
%token SP_StdStrFunc
%token SP_StdFifoFunc
%token SP_StdProc
%token SP_TypeId
%token SP_Num
%token SP_Const
%token SP_VAR
%token SP_BYTE_TO_IPORT_LL
%token SP_BYTE_FROM_IPORT_LL
%token SP_SET_IPORT_LL
%token SP_RES_IPORT_LL
%token SP_INV_IPORT_LL
%token SP_PULS_IPORT_LL
%token SP_STACK_SIZE
%token SP_STRING_SIZE
%token SP_TEMP_STRING_SIZE
%token SP_VAR_STRICT
%token SP_SECUR_KEY
%token SP_EPORT_INSTR
%token SP_POWERON_INSTR
%token SP_VAR_INIT
%token SP_ON_ERROR_GOTO
%token SP_ON_ERROR_CALL
%token SP_ON_ERRTASK_GOTO
%token SP_ON_ERRTASK_CALL
%token SP_ON_ERRTASK_INACT
%token SP_ON_ERRSUB_GOTO
%token SP_ON_ERRSUB_CALL
%token SP_ON_ERRSUB_INACT
%token SP_ON_ERROR_RESET
%token SP_ON_ERRTASK_RESET
%token SP_ON_ERRSUB_RESET
%token SP_REFRESH_EPORT
%token SP_SHUT_DOWN
%token SP_RANDOMIZE
%token SP_START_EXPR
%token SP_START_STR_EXPR
%token SP_START_PARAM
%token SP_Assign_WORKREG
%token SP_Assign_EXPR
%token SP_Immediate_VALUE
%token SP_Temp_WORKREG
%token SP_StrAssign_Append
%token SP_StrAssign_Init
%token SP_Times_2
%token SP_Divide_2
%token SP_START_ARRAY_LVALUE
%token SP_START_OF_PROC
%token SP_END_OF_PROC
%token SP_PRINT_EXPR
%token SP_END_OF_TASK
%token SP_END_OF_SUBR
%token SP_TOKEN_C0
%token SP_TOKEN_C1
%token SP_TOKEN_FE
%token SP_TOKEN_FF
%token SP_POKEM_FLASH
%token SP_VERIFY_FLASH
%token SP_VERIFY_RAM
%token SP_VIRT_OUT
%token SP_FIFO_DEV
%token SP_SHIFT_OUT
%token SP_SHIFT_IN
%token SP_DATA
%token SP_SET_DATA_ADDR
%token SP_FILE
%token SP_FILTER
%token SP_DATA_LABEL_TYPE
%token SP_DataLabel
%token SP_Tilde
%token SP_SOMEINSTR
%token SP_DELETE_PROG
%token SP_SET_SERIAL_NO
%token SP_RESTART_PROG
%token SP_SLEEP_UNTIL_WAKE
%token SP_SLEEP_UNTIL_RESET
%token SP_FuncWithoutRet
%token SP_FWR_START
%token SP_INTTASK
%token SP_SET_INT
%token SP_ENABLE_INT
%token SP_DISABLE_INT
%token SP_CONFIG_TIMER_INT
%token SP_FileName_Const
%token SP_SPEEDTASK
%token SP_SPEEDSUB
%token SP_UNDEF_DEVICE
%token SP_ORVAN_FREQUENCY
%token SP_VFSEC_64K
%token SP_CACHE_ACT
%token SP_OTYPE_PORT
%token SP_OTYPE_PIN
%token SP_PU_PD_PORT
%token SP_PU_PD_PIN
%token SP_ERASE_FLASH_SECTOR

%start wholeprogram

%%

/* ---- Program structure ---- */

wholeprogram
    : SP_START_OF_PROC SP_LF wholeprogramlist SP_END_OF_PROC SP_LF   { finishProgram(); }
    ;

wholeprogramlist
    : wholeprogramcomponent
    | wholeprogramlist wholeprogramcomponent
    ;

wholeprogramcomponent
    : program
    | subroutine
    | typedecl
    | pseudoinstr
    | declconstdecl
    | SP_LF
    | errstmt                                   { reportSourceMessage(MessageId::InstructionOutsideRoutine, QByteArray(), 0, SeverityError); LINE_END_AGAIN(); }
    ;

errstmt
    : error SP_LF
    ;

program
    : tasktypename scanmode_declaring SP_Process taskopen programparam SP_LF scanmode_taskbody statlist endoftask
    ;

tasktypename
    : SP_PROGRAM
    | SP_INTTASK                                { interruptTaskDeclared(); }
    | SP_SPEEDTASK
    ;

endoftask
    : SP_END                                    { finishRoutine(SP_END_OF_TASK); }
    ;

taskopen
    : %empty                                    { openRoutine($<symbol>0, SP_Process); }
    ;

programparam
    : %empty
    | SP_LB namelist SP_RB
    ;

namelist
    : anyname
    | namelist SP_Comma anyname
    ;

anyname
    : SP_Name
    | SP_String_Name
    ;

subroutine
    : subrtypename scanmode_declaring SP_Subroutine subropen formalparamdecl SP_LF scanmode_subrbody statlist SP_END
                                                { finishRoutine(SP_END_OF_SUBR); }
    ;

subrtypename
    : SP_SUBR
    | SP_SPEEDSUB
    ;

subropen
    : %empty                                    { openRoutine($<symbol>0, SP_Subroutine); }
    ;

scanmode_declaring
    : %empty                                    { setScannerMode(ScanDeclaring); }
    ;

scanmode_taskbody
    : %empty                                    { setScannerMode(ScanUsing); beginRoutineBody(); }
    ;

scanmode_subrbody
    : %empty                                    { endParameters(); beginRoutineBody(); }
    ;

formalparamdecl
    : %empty
    | SP_LB scanmode_params formalparamlist SP_RB
    ;

scanmode_params
    : %empty                                    { beginParameters(); }
    ;

formalparamlist
    : %empty
    | formalparam
    | formalparamlist SP_Semicolon scanmode_nextparams formalparam
    ;

scanmode_nextparams
    : %empty                                    { beginParameters(); }
    ;

formalparam
    : SP_VAR scanmode_varparams formalparamelem
    | formalparamelem
    ;

scanmode_varparams
    : %empty                                    { frontendState().parser.varParameter = true; }
    ;

formalparamelem
    : SP_TypeId scanmode_paramtype paramnames
    | SP_STRING paramnames
    | paramnames
    | arraytypeoneelem
    ;

scanmode_paramtype
    : %empty                                    { frontendState().parser.declarationType = $<symbol>0->type; }
    ;

paramnames
    : paramname
    | paramnames SP_Comma paramname
    ;

paramname
    : SP_Name                                   { declareListedName($<symbol>1); }
    | SP_String_Name                            { declareStringName($<symbol>1, nullptr, nullptr); }
    ;

/* An empty line, the one before every closing keyword above all, is a step of the list: no
 * empty statement is reduced for it. An assignment, the most common statement, is a step of
 * the list itself rather than a stat first. */
statlist
    : %empty                                    { endOfStatement(); }
    | stat                                      { endOfStatement(); }
    | numtarget SP_Assign expr                  { finishNumericAssignment(OP($<record>1), OP($<record>3)); endOfStatement(); }
    | stringtarget SP_Assign stringterm         { finishStringAssignment(OP($<record>1), OP($<record>3)); endOfStatement(); }
    | stringtarget SP_Assign stringlogexpr      { finishStringAssignment(OP($<record>1), OP($<record>3)); endOfStatement(); }
    | statlist SP_LF stat                       { endOfStatement(); }
    | statlist SP_LF numtarget SP_Assign expr   { finishNumericAssignment(OP($<record>3), OP($<record>5)); endOfStatement(); }
    | statlist SP_LF stringtarget SP_Assign stringterm      { finishStringAssignment(OP($<record>3), OP($<record>5)); endOfStatement(); }
    | statlist SP_LF stringtarget SP_Assign stringlogexpr   { finishStringAssignment(OP($<record>3), OP($<record>5)); endOfStatement(); }
    | statlist SP_LF                            { endOfStatement(); }
    ;

buildinstatlist
    : %empty                                    { endOfStatement(); }
    | stat                                      { endOfStatement(); }
    | numtarget SP_Assign expr                  { finishNumericAssignment(OP($<record>1), OP($<record>3)); endOfStatement(); }
    | stringtarget SP_Assign stringterm         { finishStringAssignment(OP($<record>1), OP($<record>3)); endOfStatement(); }
    | stringtarget SP_Assign stringlogexpr      { finishStringAssignment(OP($<record>1), OP($<record>3)); endOfStatement(); }
    | buildinstatlist SP_LF stat                { endOfStatement(); }
    | buildinstatlist SP_LF numtarget SP_Assign expr    { finishNumericAssignment(OP($<record>3), OP($<record>5)); endOfStatement(); }
    | buildinstatlist SP_LF stringtarget SP_Assign stringterm       { finishStringAssignment(OP($<record>3), OP($<record>5)); endOfStatement(); }
    | buildinstatlist SP_LF stringtarget SP_Assign stringlogexpr    { finishStringAssignment(OP($<record>3), OP($<record>5)); endOfStatement(); }
    | buildinstatlist SP_LF                     { endOfStatement(); }
    ;

/* A statement takes no step of its own: the statement families below are rules of stat,
 * wherever they stand in this file. Declarations, pseudo-instructions and routines are also
 * read outside a routine, and stay a step of their own. */
stat
    : typedecl
    | pseudoinstr
    | declconstdecl
    | program
    | subroutine
    ;

stat
    : error                                     { abandonExpression(); closeAllStructures(); if (orvchar != TOK_SP_LF) { yyclearin; skipToEndOfLine(); } }
    ;

/* ---- Declarations ---- */

typedecl
    : simpletype                                { endDeclaration(); }
    | arraytype                                 { endDeclaration(); }
    | stringtype                                { endDeclaration(); }
    | SP_DATA_LABEL_TYPE scanmode_datalabels namedecllist   { endDeclaration(); }
    ;

scanmode_declaration
    : %empty                                    { beginDeclaration(SP_Variable, nullptr); }
    ;

scanmode_typeddeclaration
    : %empty                                    { beginDeclaration(SP_Variable, $<symbol>0); }
    ;

scanmode_datalabels
    : %empty                                    { beginDeclaration(SP_DataLabel, nullptr); }
    ;

simpletype
    : simpletypebase
    | simpletypebase error                      { SKIP_REST_OF_LINE(); }
    ;

simpletypebase
    : SP_TypeId scanmode_typeddeclaration namedecllist
    ;

namedecllist
    : namedecl
    | namedecllist SP_Comma namedecl
    ;

namedecl
    : SP_Name                                   { declareListedName($<symbol>1); }
    | SP_Name SP_Assign allnumconst             { declareInitialisedName($<symbol>1, $<symbol>3); }
    ;

/* A constant of one token is taken as it stands. */
allnumconst
    : SP_Num                                    { $<symbol>$ = $<symbol>1; }
    | SP_Process                                { $<symbol>$ = $<symbol>1; }
    | SP_DataLabel                              { $<symbol>$ = $<symbol>1; }
    | SP_Variable                               { $<symbol>$ = checkedConstant($<symbol>1, true); }
    ;

onlynumconst
    : allnumconst                               { $<symbol>$ = checkedConstant($<symbol>1, false); }
    ;

stringtype
    : SP_STRING scanmode_declaration stringlist
    ;

stringlist
    : stringlistcomponent
    | stringlist SP_Comma stringlistcomponent
    ;

stringlistcomponent
    : SP_String_Name                            { declareStringName($<symbol>1, nullptr, nullptr); }
    | SP_String_Name SP_LB onlynumconst SP_RB   { declareStringName($<symbol>1, $<symbol>3, nullptr); }
    | SP_String_Name SP_Assign stringconstant   { declareStringName($<symbol>1, nullptr, $<symbol>3); }
    | SP_String_Name SP_LB onlynumconst SP_RB SP_Assign stringconstant   { declareStringName($<symbol>1, $<symbol>3, $<symbol>6); }
    | SP_Name errstmt                           { reportSourceMessage(MessageId::StringNameWithoutDollar, QByteArray(), 0, SeverityError); LINE_END_AGAIN(); }
    ;

stringconstant
    : SP_STRING_Text
    | SP_STRING_Code
    ;

declconstdecl
    : SP_Const constopen typedecl               { endConstantDeclaration(); }
    | SP_Const SP_Name                          { constantWithoutType(); SKIP_REST_OF_LINE(); }
    | SP_Const SP_String_Name                   { constantWithoutType(); SKIP_REST_OF_LINE(); }
    ;

constopen
    : %empty                                    { beginConstantDeclaration(); }
    ;

arraytype
    : arraytypeoneelem
    | arraytypeoneelem SP_Assign SP_LB initialiserlist SP_RB   { finishArrayInitialisers(); }
    ;

arraytypeoneelem
    : SP_ARRAY scanmode_declaration arrayname scanmode_forwardarrays arrayonetype   { declareArrayName($<symbol>3); }
    ;

scanmode_forwardarrays
    : %empty                                    { setScannerMode(ScanForwardArrays); frontendState().parser.declaring = false; beginArrayDeclaration(); }
    ;

arrayname
    : SP_Name
    | SP_String_Name
    ;

arrayonetype
    : arraylistcomponent SP_OF arrayelemtype
    | arraylistcomponent error                  { SKIP_REST_OF_LINE(); }
    ;

arraylistcomponent
    : leftbrace componenttypelist rightbrace
    ;

leftbrace
    : SP_LB
    | error                                     { SKIP_REST_OF_LINE(); }
    ;

rightbrace
    : SP_RB
    | error                                     { SKIP_REST_OF_LINE(); }
    ;

componenttypelist
    : componenttype
    | componenttypelist SP_Comma componenttype
    ;

componenttype
    : onlynumconst                              { addArrayDimension($<symbol>1); }
    ;

arrayelemtype
    : SP_TypeId                                 { setArrayElementType($<symbol>1, nullptr); }
    | SP_TypeId SP_LB onlynumconst SP_RB        { setArrayElementType($<symbol>1, $<symbol>3); }
    | SP_STRING                                 { setArrayElementType(nullptr, nullptr); }
    | SP_STRING SP_LB onlynumconst SP_RB        { setArrayElementType(nullptr, $<symbol>3); }
    ;

initialiserlist
    : numinitialisers
    | stringinitialisers
    ;

numinitialisers
    : numinitialiser
    | numinitialisers SP_Comma numinitialiser
    ;

numinitialiser
    : allnumconst                               { addArrayInitialiser($<symbol>1, false); }
    | SP_Minus allnumconst                      { addArrayInitialiser($<symbol>2, true); }
    ;

signedconst
    : allnumconst                               { $<symbol>$ = dataNumber($<symbol>1, false); }
    | SP_Minus allnumconst                      { $<symbol>$ = dataNumber($<symbol>2, true); }
    ;

stringinitialisers
    : stringconstant                            { addArrayStringInitialiser($<symbol>1); }
    | stringinitialisers SP_Comma stringconstant   { addArrayStringInitialiser($<symbol>3); }
    ;

/* ---- Pseudo-instructions and DATA ---- */

pseudoinstr
    : SP_STACK_SIZE onlynumconst                { setStackSize($<symbol>2); }
    | SP_STRING_SIZE onlynumconst               { setStringSize($<symbol>2, false); }
    | SP_TEMP_STRING_SIZE onlynumconst          { setStringSize($<symbol>2, true); }
    | SP_VAR_STRICT                             { frontendState().userVarStrict = true; }
    | SP_SECUR_KEY stringconstant               { setSecurityKey($<symbol>2); }
    | SP_EPORT_INSTR onlynumconst SP_Comma onlynumconst   { setEportValue($<symbol>2, $<symbol>4); }
    | SP_EPORT_INSTR onlynumconst SP_Comma onlynumconst SP_Comma stringconstant   { setEportText($<symbol>2, $<symbol>4, $<symbol>6); }
    | SP_POWERON_INSTR onlynumconst SP_Comma onlynumconst   { setPowerOn($<symbol>2, $<symbol>4); }
    | SP_VAR_INIT                               { switchOnVariableInitialisation(); }
    | SP_ORVAN_FREQUENCY onlynumconst           { setSettingByte(ServiceOffsets::frequency, $<symbol>2); }
    | SP_VFSEC_64K onlynumconst                 { setSettingByte(ServiceOffsets::flashSectors64k, $<symbol>2); }
    | SP_CACHE_ACT onlynumconst                 { setSettingByte(ServiceOffsets::cache, $<symbol>2); }
    ;

stat
    : datastart dataitemlist
    ;

datastart
    : SP_DATA                                   { beginDataStatement(); }
    ;

dataitemlist
    : dataitem
    | dataitemlist SP_Semicolon dataitem
    ;

dataitem
    : SP_TypeId dataconstlist                   { addDataList($<symbol>1, false, static_cast<DataConstantList *>($<record>2)); }
    | SP_STRING dataconstlist                   { addDataList(nullptr, true, static_cast<DataConstantList *>($<record>2)); }
    | dataconstlist                             { addDataList(nullptr, false, static_cast<DataConstantList *>($<record>1)); }
    | SP_FILE stringconstant                    { addDataFile($<symbol>2, nullptr, nullptr); }
    | SP_FILE stringconstant SP_Comma signedconst SP_Comma signedconst   { addDataFile($<symbol>2, $<symbol>4, $<symbol>6); }
    | SP_FILTER stringconstant SP_Comma filter  { addFilteredDataFile($<symbol>2, static_cast<DataFilterSpec *>($<record>4), nullptr); }
    | SP_FILTER stringconstant SP_Comma filter SP_Semicolon filter   { addFilteredDataFile($<symbol>2, static_cast<DataFilterSpec *>($<record>4), static_cast<DataFilterSpec *>($<record>6)); }
    ;

filter
    : stringconstant SP_Comma signedconst       { $<record>$ = newDataFilterSpec($<symbol>1, $<symbol>3, nullptr); }
    | stringconstant SP_Comma signedconst SP_Comma dataconstlist   { $<record>$ = newDataFilterSpec($<symbol>1, $<symbol>3, static_cast<DataConstantList *>($<record>5)); }
    ;

dataconstlist
    : dataconst                                 { $<record>$ = newDataConstantList($<symbol>1); }
    | dataconstlist SP_Comma dataconst          { $<record>$ = appendDataConstant(static_cast<DataConstantList *>($<record>1), $<symbol>3); }
    ;

dataconst
    : signedconst                               { $<symbol>$ = $<symbol>1; }
    | stringconstant                            { $<symbol>$ = $<symbol>1; }
    ;

stat
    : SP_SET_DATA_ADDR onlynumconst             { setDataAddress($<symbol>2); }
    ;

stat
    : SP_DataLabel SP_Colon SP_Colon            { defineDataLabel($<symbol>1); }
    ;

/* ---- Expressions ---- */

/* A lone factor, a term or a sum, the most common expressions, is an expr in one step; a lone
 * number, task name, data label or variable is one without the step to a factor. */
expr
    : SP_Num                                    { $<record>$ = completeExpression(constantOperand($<symbol>1)); }
    | SP_Process                                { $<record>$ = completeExpression(constantOperand($<symbol>1)); }
    | SP_DataLabel                              { $<record>$ = completeExpression(constantOperand($<symbol>1)); }
    | SP_Variable                               { $<record>$ = completeExpression(plainVariable($<symbol>1)); }
    | indexedvariable                           { $<record>$ = completeExpression(OP($<record>1)); }
    | arrayvariable                             { $<record>$ = completeExpression(OP($<record>1)); }
    | compoundfactor                            { $<record>$ = completeExpression(OP($<record>1)); }
    | term                                      { $<record>$ = completeExpression(OP($<record>1)); }
    | sum                                       { $<record>$ = completeExpression(OP($<record>1)); }
    | logopexpr                                 { $<record>$ = completeExpression(OP($<record>1)); }
    | SP_NOT simpleexpr                         { $<record>$ = completeExpression(notExpression(OP($<record>2))); }
    | SP_NOT logopexpr                          { $<record>$ = completeExpression(notExpression(OP($<record>2))); }
    ;

/* Every unit step costs the parser a reduction, and most expressions are a single sum: a
 * sum reaches expr directly, and logopexpr holds at least one logical operator or relation.
 * Its leftmost operand is a sum or a relation taken in one step rather than through every
 * level between; the levels stay for right operands, which need their precedence. A relation
 * takes its operands as they are, without the step to simpleexpr. */
logopexpr
    : logopexpr logaddop logoptermexpr          { $<record>$ = logicalOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | simpleexpr logaddop logoptermexpr         { $<record>$ = logicalOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | logoptermexpr SP_AND relopexpr            { $<record>$ = logicalOperation(SP_AND, OP($<record>1), OP($<record>3)); }
    | sum relop sum                             { $<record>$ = comparison($<code>2, OP($<record>1), OP($<record>3)); }
    | sum relop term                            { $<record>$ = comparison($<code>2, OP($<record>1), OP($<record>3)); }
    | sum relop unsignedfactor                  { $<record>$ = comparison($<code>2, OP($<record>1), OP($<record>3)); }
    | term relop sum                            { $<record>$ = comparison($<code>2, OP($<record>1), OP($<record>3)); }
    | term relop term                           { $<record>$ = comparison($<code>2, OP($<record>1), OP($<record>3)); }
    | term relop unsignedfactor                 { $<record>$ = comparison($<code>2, OP($<record>1), OP($<record>3)); }
    | unsignedfactor relop sum                  { $<record>$ = comparison($<code>2, OP($<record>1), OP($<record>3)); }
    | unsignedfactor relop term                 { $<record>$ = comparison($<code>2, OP($<record>1), OP($<record>3)); }
    | unsignedfactor relop unsignedfactor       { $<record>$ = comparison($<code>2, OP($<record>1), OP($<record>3)); }
    ;

logaddop
    : SP_OR                                     { $<code>$ = SP_OR; }
    | SP_XOR                                    { $<code>$ = SP_XOR; }
    ;

logoptermexpr
    : logoptermexpr SP_AND relopexpr            { $<record>$ = logicalOperation(SP_AND, OP($<record>1), OP($<record>3)); }
    | relopexpr
    ;

relopexpr
    : sum relop sum                             { $<record>$ = comparison($<code>2, OP($<record>1), OP($<record>3)); }
    | sum relop term                            { $<record>$ = comparison($<code>2, OP($<record>1), OP($<record>3)); }
    | sum relop unsignedfactor                  { $<record>$ = comparison($<code>2, OP($<record>1), OP($<record>3)); }
    | term relop sum                            { $<record>$ = comparison($<code>2, OP($<record>1), OP($<record>3)); }
    | term relop term                           { $<record>$ = comparison($<code>2, OP($<record>1), OP($<record>3)); }
    | term relop unsignedfactor                 { $<record>$ = comparison($<code>2, OP($<record>1), OP($<record>3)); }
    | unsignedfactor relop sum                  { $<record>$ = comparison($<code>2, OP($<record>1), OP($<record>3)); }
    | unsignedfactor relop term                 { $<record>$ = comparison($<code>2, OP($<record>1), OP($<record>3)); }
    | unsignedfactor relop unsignedfactor       { $<record>$ = comparison($<code>2, OP($<record>1), OP($<record>3)); }
    | simpleexpr
    ;

relop
    : SP_L                                      { $<code>$ = SP_L; }
    | SP_LE                                     { $<code>$ = SP_LE; }
    | SP_Assign                                 { $<code>$ = SP_Assign; }
    | SP_NE                                     { $<code>$ = SP_NE; }
    | SP_G                                      { $<code>$ = SP_G; }
    | SP_GE                                     { $<code>$ = SP_GE; }
    ;

/* A lone factor, the most common operand, is a term without a step of its own. */
simpleexpr
    : sum
    | term
    | unsignedfactor
    ;

/* Holds at least one adding operator: its left operand is taken as it is, not as a simpleexpr
 * first. The operators stand in the rules themselves, each carrying its code as its value:
 * a nonterminal for them would cost a reduction per operator. So do a right operand's number
 * or variable (see rightfactor). */
sum
    : sum SP_Plus term                              { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | sum SP_Minus term                             { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | sum SP_BITOR term                             { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | sum SP_BITXOR term                            { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | sum SP_Plus rightfactor                       { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | sum SP_Minus rightfactor                      { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | sum SP_BITOR rightfactor                      { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | sum SP_BITXOR rightfactor                     { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | sum SP_Plus SP_Num                            { $<record>$ = sumOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | sum SP_Minus SP_Num                           { $<record>$ = sumOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | sum SP_BITOR SP_Num                           { $<record>$ = sumOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | sum SP_BITXOR SP_Num                          { $<record>$ = sumOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | sum SP_Plus SP_Variable                       { $<record>$ = sumOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | sum SP_Minus SP_Variable                      { $<record>$ = sumOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | sum SP_BITOR SP_Variable                      { $<record>$ = sumOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | sum SP_BITXOR SP_Variable                     { $<record>$ = sumOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | term SP_Plus term                             { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | term SP_Minus term                            { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | term SP_BITOR term                            { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | term SP_BITXOR term                           { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | term SP_Plus rightfactor                      { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | term SP_Minus rightfactor                     { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | term SP_BITOR rightfactor                     { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | term SP_BITXOR rightfactor                    { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | term SP_Plus SP_Num                           { $<record>$ = sumOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | term SP_Minus SP_Num                          { $<record>$ = sumOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | term SP_BITOR SP_Num                          { $<record>$ = sumOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | term SP_BITXOR SP_Num                         { $<record>$ = sumOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | term SP_Plus SP_Variable                      { $<record>$ = sumOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | term SP_Minus SP_Variable                     { $<record>$ = sumOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | term SP_BITOR SP_Variable                     { $<record>$ = sumOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | term SP_BITXOR SP_Variable                    { $<record>$ = sumOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | unsignedfactor SP_Plus term                   { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | unsignedfactor SP_Minus term                  { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | unsignedfactor SP_BITOR term                  { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | unsignedfactor SP_BITXOR term                 { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | unsignedfactor SP_Plus rightfactor            { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | unsignedfactor SP_Minus rightfactor           { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | unsignedfactor SP_BITOR rightfactor           { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | unsignedfactor SP_BITXOR rightfactor          { $<record>$ = sumOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | unsignedfactor SP_Plus SP_Num                 { $<record>$ = sumOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | unsignedfactor SP_Minus SP_Num                { $<record>$ = sumOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | unsignedfactor SP_BITOR SP_Num                { $<record>$ = sumOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | unsignedfactor SP_BITXOR SP_Num               { $<record>$ = sumOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | unsignedfactor SP_Plus SP_Variable            { $<record>$ = sumOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | unsignedfactor SP_Minus SP_Variable           { $<record>$ = sumOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | unsignedfactor SP_BITOR SP_Variable           { $<record>$ = sumOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | unsignedfactor SP_BITXOR SP_Variable          { $<record>$ = sumOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    ;

/* Factors take no step of their own: a signed one has its signs applied in the same step. */
term
    : term SP_Times rightfactor                     { $<record>$ = productOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | term SP_Divide rightfactor                    { $<record>$ = productOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | term SP_BITAND rightfactor                    { $<record>$ = productOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | term SP_SHL rightfactor                       { $<record>$ = productOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | term SP_SHR rightfactor                       { $<record>$ = productOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | term SP_SHRA rightfactor                      { $<record>$ = productOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | term SP_SAL rightfactor                       { $<record>$ = productOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | term SP_SAR rightfactor                       { $<record>$ = productOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | term SP_Times SP_Num                          { $<record>$ = productOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | term SP_Divide SP_Num                         { $<record>$ = productOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | term SP_BITAND SP_Num                         { $<record>$ = productOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | term SP_SHL SP_Num                            { $<record>$ = productOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | term SP_SHR SP_Num                            { $<record>$ = productOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | term SP_SHRA SP_Num                           { $<record>$ = productOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | term SP_SAL SP_Num                            { $<record>$ = productOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | term SP_SAR SP_Num                            { $<record>$ = productOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | term SP_Times SP_Variable                     { $<record>$ = productOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | term SP_Divide SP_Variable                    { $<record>$ = productOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | term SP_BITAND SP_Variable                    { $<record>$ = productOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | term SP_SHL SP_Variable                       { $<record>$ = productOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | term SP_SHR SP_Variable                       { $<record>$ = productOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | term SP_SHRA SP_Variable                      { $<record>$ = productOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | term SP_SAL SP_Variable                       { $<record>$ = productOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | term SP_SAR SP_Variable                       { $<record>$ = productOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | unsignedfactor SP_Times rightfactor           { $<record>$ = productOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | unsignedfactor SP_Divide rightfactor          { $<record>$ = productOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | unsignedfactor SP_BITAND rightfactor          { $<record>$ = productOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | unsignedfactor SP_SHL rightfactor             { $<record>$ = productOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | unsignedfactor SP_SHR rightfactor             { $<record>$ = productOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | unsignedfactor SP_SHRA rightfactor            { $<record>$ = productOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | unsignedfactor SP_SAL rightfactor             { $<record>$ = productOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | unsignedfactor SP_SAR rightfactor             { $<record>$ = productOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | unsignedfactor SP_Times SP_Num                { $<record>$ = productOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | unsignedfactor SP_Divide SP_Num               { $<record>$ = productOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | unsignedfactor SP_BITAND SP_Num               { $<record>$ = productOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | unsignedfactor SP_SHL SP_Num                  { $<record>$ = productOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | unsignedfactor SP_SHR SP_Num                  { $<record>$ = productOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | unsignedfactor SP_SHRA SP_Num                 { $<record>$ = productOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | unsignedfactor SP_SAL SP_Num                  { $<record>$ = productOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | unsignedfactor SP_SAR SP_Num                  { $<record>$ = productOperation($<code>2, OP($<record>1), constantOperand($<symbol>3)); }
    | unsignedfactor SP_Times SP_Variable           { $<record>$ = productOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | unsignedfactor SP_Divide SP_Variable          { $<record>$ = productOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | unsignedfactor SP_BITAND SP_Variable          { $<record>$ = productOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | unsignedfactor SP_SHL SP_Variable             { $<record>$ = productOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | unsignedfactor SP_SHR SP_Variable             { $<record>$ = productOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | unsignedfactor SP_SHRA SP_Variable            { $<record>$ = productOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | unsignedfactor SP_SAL SP_Variable             { $<record>$ = productOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | unsignedfactor SP_SAR SP_Variable             { $<record>$ = productOperation($<code>2, OP($<record>1), plainVariable($<symbol>3)); }
    | term SP_Times signs unsignedfactor            { $<record>$ = productOperation($<code>2, OP($<record>1), applySigns($<code>3, OP($<record>4))); }
    | term SP_Divide signs unsignedfactor           { $<record>$ = productOperation($<code>2, OP($<record>1), applySigns($<code>3, OP($<record>4))); }
    | term SP_BITAND signs unsignedfactor           { $<record>$ = productOperation($<code>2, OP($<record>1), applySigns($<code>3, OP($<record>4))); }
    | term SP_SHL signs unsignedfactor              { $<record>$ = productOperation($<code>2, OP($<record>1), applySigns($<code>3, OP($<record>4))); }
    | term SP_SHR signs unsignedfactor              { $<record>$ = productOperation($<code>2, OP($<record>1), applySigns($<code>3, OP($<record>4))); }
    | term SP_SHRA signs unsignedfactor             { $<record>$ = productOperation($<code>2, OP($<record>1), applySigns($<code>3, OP($<record>4))); }
    | term SP_SAL signs unsignedfactor              { $<record>$ = productOperation($<code>2, OP($<record>1), applySigns($<code>3, OP($<record>4))); }
    | term SP_SAR signs unsignedfactor              { $<record>$ = productOperation($<code>2, OP($<record>1), applySigns($<code>3, OP($<record>4))); }
    | unsignedfactor SP_Times signs unsignedfactor  { $<record>$ = productOperation($<code>2, OP($<record>1), applySigns($<code>3, OP($<record>4))); }
    | unsignedfactor SP_Divide signs unsignedfactor { $<record>$ = productOperation($<code>2, OP($<record>1), applySigns($<code>3, OP($<record>4))); }
    | unsignedfactor SP_BITAND signs unsignedfactor { $<record>$ = productOperation($<code>2, OP($<record>1), applySigns($<code>3, OP($<record>4))); }
    | unsignedfactor SP_SHL signs unsignedfactor    { $<record>$ = productOperation($<code>2, OP($<record>1), applySigns($<code>3, OP($<record>4))); }
    | unsignedfactor SP_SHR signs unsignedfactor    { $<record>$ = productOperation($<code>2, OP($<record>1), applySigns($<code>3, OP($<record>4))); }
    | unsignedfactor SP_SHRA signs unsignedfactor   { $<record>$ = productOperation($<code>2, OP($<record>1), applySigns($<code>3, OP($<record>4))); }
    | unsignedfactor SP_SAL signs unsignedfactor    { $<record>$ = productOperation($<code>2, OP($<record>1), applySigns($<code>3, OP($<record>4))); }
    | unsignedfactor SP_SAR signs unsignedfactor    { $<record>$ = productOperation($<code>2, OP($<record>1), applySigns($<code>3, OP($<record>4))); }
    | signs unsignedfactor                            { $<record>$ = applySigns($<code>1, OP($<record>2)); }
    ;

/* A run of signs is counted on a flat stack, however long it is. */
signs
    : SP_Minus                                  { $<code>$ = 1; }
    | SP_Plus                                   { $<code>$ = 0; }
    | signs SP_Minus                            { $<code>$ = $<code>1 + 1; }
    | signs SP_Plus                             { $<code>$ = $<code>1; }
    ;

/* Numbers and variables, the most common factors, are factors in one step, and so are array
 * elements: their own step has run their action, and a lookahead decides where they go. A
 * parenthesis or a call closes in a step that needs no lookahead, before the next token is
 * read, and that step goes on to a factor or an expression. */
unsignedfactor
    : SP_Num                                    { $<record>$ = constantOperand($<symbol>1); }
    | SP_Process                                { $<record>$ = constantOperand($<symbol>1); }
    | SP_DataLabel                              { $<record>$ = constantOperand($<symbol>1); }
    | SP_Variable                               { $<record>$ = plainVariable($<symbol>1); }
    | indexedvariable
    | arrayvariable
    | compoundfactor
    ;

/* The right operand of an adding or multiplying operator: a number or a variable, the most
 * common ones, stands in the operator's rules and takes no step of its own; the other factors
 * come here. Relations keep unsignedfactor on their right: a right operand shared with them
 * would merge their states with these and clash. */
rightfactor
    : SP_Process                                { $<record>$ = constantOperand($<symbol>1); }
    | SP_DataLabel                              { $<record>$ = constantOperand($<symbol>1); }
    | indexedvariable
    | arrayvariable
    | compoundfactor
    ;

compoundfactor
    : SP_LB parenopen expr SP_RB                { $<record>$ = closeParenthesis(OP($<record>3)); }
    | SP_StdFunc callopen                       { $<record>$ = finishFunctionCall($<symbol>1, nullptr); }
    | SP_StdFunc callargsopen SP_LB actualparamlist SP_RB
                                                { endArguments(); $<record>$ = finishFunctionCall($<symbol>1, OP($<record>4)); }
    ;

parenopen
    : %empty                                    { openParenthesis(); }
    ;

callopen
    : %empty                                    { beginFunctionCall(); }
    ;

/* A call with arguments opens them with the call, one step less: the "(" ahead tells it. */
callargsopen
    : %empty                                    { beginFunctionCall(); beginArguments(); }
    ;

/* Like numeric expressions, a lone string term is a string expression in one step, and
 * stringlogexpr holds at least one logical operator or relation. Assignments, arguments and
 * items, where string values are most common, take either without the step to stringexpr. */
stringexpr
    : stringterm
    | stringlogexpr
    ;

stringlogexpr
    : stringlogexpr logaddop stringlogtermexpr  { $<record>$ = stringLogicalOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | stringterm logaddop stringlogtermexpr     { $<record>$ = stringLogicalOperation($<code>2, OP($<record>1), OP($<record>3)); }
    | stringlogtermexpr SP_AND stringrelopexpr  { $<record>$ = stringLogicalOperation(SP_AND, OP($<record>1), OP($<record>3)); }
    | stringterm relop stringterm               { $<record>$ = stringComparison($<code>2, OP($<record>1), OP($<record>3)); }
    ;

stringlogtermexpr
    : stringlogtermexpr SP_AND stringrelopexpr  { $<record>$ = stringLogicalOperation(SP_AND, OP($<record>1), OP($<record>3)); }
    | stringrelopexpr
    ;

stringrelopexpr
    : stringterm relop stringterm               { $<record>$ = stringComparison($<code>2, OP($<record>1), OP($<record>3)); }
    | stringterm
    ;

/* The first factor of a string term skips the stringfactor level, and a string constant or
 * variable is a term in one step. */
stringterm
    : stringterm SP_Plus stringfactor           { $<record>$ = stringConcatenation(OP($<record>1), OP($<record>3)); }
    | SP_STRINGVar                              { $<record>$ = variableOperand($<symbol>1, SP_STRINGVar); }
    | SP_STRINGVar leftbrace expr rightbrace    { $<record>$ = indexedStringVariable($<symbol>1); }
    | SP_STRING_Text                            { $<record>$ = stringConstantOperand($<symbol>1); }
    | SP_STRING_Code                            { $<record>$ = stringConstantOperand($<symbol>1); }
    | SP_FileName_Const                         { $<record>$ = stringConstantOperand($<symbol>1); }
    | stringfunc
    | stringarrayvariable
    ;

stringfactor
    : stringvariable
    | SP_STRING_Text                            { $<record>$ = stringConstantOperand($<symbol>1); }
    | SP_STRING_Code                            { $<record>$ = stringConstantOperand($<symbol>1); }
    | SP_FileName_Const                         { $<record>$ = stringConstantOperand($<symbol>1); }
    | stringfunc
    | stringarrayvariable
    ;

stringfunc
    : SP_StdStrFunc callopen                    { $<record>$ = finishStringFunctionCall($<symbol>1, nullptr); }
    | SP_StdStrFunc callargsopen SP_LB actualparamlist SP_RB
                                                { endArguments(); $<record>$ = finishStringFunctionCall($<symbol>1, OP($<record>4)); }
    ;

/* A numeric condition, the most common one, is an ifcondition or whilecondition in one step. */
ifconditionexpr
    : stringexpr                                { $<record>$ = stringCondition(OP($<record>1)); }
    | SP_LB stringexpr SP_RB                    { $<record>$ = stringCondition(OP($<record>2)); }
    | SP_NOT stringexpr                         { $<record>$ = notExpression(stringCondition(OP($<record>2))); }
    | SP_NOT SP_LB stringexpr SP_RB             { $<record>$ = notExpression(stringCondition(OP($<record>3))); }
    ;

/* Targets skip the variable levels that lvaluevarnum and lvaluevarstring add for other uses.
 * numtarget stands before varident: a statement's variable followed by anything but "(" is
 * taken as a target, whose checks report before the syntax error, however the line goes on. */
numtarget
    : arrayvariable                             { beginNumericAssignment(OP($<record>1)); }
    | SP_Variable                               { $<record>$ = plainVariable($<symbol>1); beginNumericAssignment(OP($<record>$)); }
    | indexedvariable                           { beginNumericAssignment(OP($<record>1)); }
    ;

varident
    : SP_Variable                               { $<record>$ = plainVariable($<symbol>1); }
    ;

lvaluevarnum
    : arrayvariable
    | SP_Variable                               { $<record>$ = plainVariable($<symbol>1); }
    | indexedvariable
    ;

indexedvariable
    : varident SP_LB exprlist SP_RB errstmt    { indexedSimpleVariable(); $<record>$ = $<record>1; LINE_END_AGAIN(); }
    ;

/* The index list opens with its brace, and the closing brace's error alternative stands in
 * the array's rules: an index takes no steps besides its own, and a lone index, the most
 * common list, is closed with its brace without the step to exprlist. */
arrayvariable
    : SP_ARRAYVar indexbrace expr SP_RB         { $<record>$ = closeIndexList($<symbol>1, indexElement(OP($<record>3))); }
    | SP_ARRAYVar indexbrace exprlist SP_RB     { $<record>$ = closeIndexList($<symbol>1, OP($<record>3)); }
    | SP_ARRAYVar indexbrace exprlist error     { SKIP_REST_OF_LINE(); $<record>$ = closeIndexList($<symbol>1, OP($<record>3)); }
    | SP_ARRAYVar                               { $<record>$ = arrayWithoutIndexes($<symbol>1); }
    ;

stringarrayvariable
    : SP_ARRAYStrVar indexbrace expr SP_RB      { $<record>$ = closeIndexList($<symbol>1, indexElement(OP($<record>3))); }
    | SP_ARRAYStrVar indexbrace exprlist SP_RB  { $<record>$ = closeIndexList($<symbol>1, OP($<record>3)); }
    | SP_ARRAYStrVar indexbrace exprlist error  { SKIP_REST_OF_LINE(); $<record>$ = closeIndexList($<symbol>1, OP($<record>3)); }
    | SP_ARRAYStrVar                            { $<record>$ = arrayWithoutIndexes($<symbol>1); }
    ;

indexbrace
    : SP_LB                                     { openIndexList($<symbol>0); }
    | error                                     { SKIP_REST_OF_LINE(); openIndexList($<symbol>0); }
    ;

stringvariable
    : SP_STRINGVar                              { $<record>$ = variableOperand($<symbol>1, SP_STRINGVar); }
    | SP_STRINGVar leftbrace expr rightbrace    { $<record>$ = indexedStringVariable($<symbol>1); }
    ;

exprlist
    : expr                                      { $<record>$ = indexElement(OP($<record>1)); }
    | exprlist SP_Comma expr                    { $<record>$ = appendIndex(OP($<record>1), OP($<record>3)); }
    ;

lvaluevarstring
    : stringvariable
    | stringarrayvariable
    ;

/* A string target keeps the step to stringvariable: the state after SP_STRINGVar can shift
 * error and so reduces only on its lookaheads, and the one it shares with the other uses takes
 * every token that may follow a string variable, where a target's own would take only "=". */
stringtarget
    : stringvariable                            { beginStringAssignment(OP($<record>1)); }
    | stringarrayvariable                       { beginStringAssignment(OP($<record>1)); }
    ;

stat
    : SP_StdFunc fwrstart actualparams          { finishProcedureCall($<symbol>1, OP($<record>3)); }
    ;

fwrstart
    : %empty                                    { beginProcedureCall(); }
    ;

actualparams
    : %empty                                    { $<record>$ = nullptr; }
    | SP_LB argsopen actualparamlist SP_RB      { endArguments(); $<record>$ = $<record>3; }
    ;

argsopen
    : %empty                                    { beginArguments(); }
    ;

/* Every argument stands in the list's own rules and takes no step of its own. */
actualparamlist
    : %empty                                    { $<record>$ = nullptr; }
    | expr                                      { $<record>$ = numericArgument(OP($<record>1)); }
    | stringterm                                { $<record>$ = stringArgument(OP($<record>1)); }
    | stringlogexpr                             { $<record>$ = stringArgument(OP($<record>1)); }
    | SP_FIFOVar                                { $<record>$ = fifoArgument($<symbol>1); }
    | actualparamlist SP_Comma                  { $<record>$ = appendArgument(OP($<record>1), nullptr); }
    | actualparamlist SP_Comma expr             { $<record>$ = appendArgument(OP($<record>1), numericArgument(OP($<record>3))); }
    | actualparamlist SP_Comma stringterm       { $<record>$ = appendArgument(OP($<record>1), stringArgument(OP($<record>3))); }
    | actualparamlist SP_Comma stringlogexpr    { $<record>$ = appendArgument(OP($<record>1), stringArgument(OP($<record>3))); }
    | actualparamlist SP_Comma SP_FIFOVar       { $<record>$ = appendArgument(OP($<record>1), fifoArgument($<symbol>3)); }
    ;

/* ---- Control, task and interrupt statements ---- */

stat
    : forname lvaluevarnum forvariable SP_Assign expr forstart direction expr forend stepfor SP_LF buildinstatlist nextinfor
                                                { finishFor($<code>7, $<code>13); }
    ;

forname
    : SP_FOR                                    { beginFor(); }
    ;

forvariable
    : %empty                                    { setForVariable(OP($<record>0)); }
    ;

forstart
    : %empty                                    { setForStart(OP($<record>0)); }
    ;

forend
    : %empty                                    { setForEnd(OP($<record>0)); }
    ;

direction
    : SP_TO                                     { $<code>$ = SP_TO; beginValue(); }
    | SP_DOWNTO                                 { $<code>$ = SP_DOWNTO; beginValue(); }
    | error                                     { $<code>$ = SP_TO; REPORT_AT_ERROR(MessageId::ForWithoutTo); SKIP_REST_OF_LINE(); }
    ;

stepfor
    : %empty                                    { setForStep(nullptr, $<code>-2); }
    | SP_STEP stepopen expr                     { setForStep(OP($<record>3), $<code>-2); }
    ;

stepopen
    : %empty                                    { beginValue(); }
    ;

nextinfor
    : SP_NEXT                                   { popStructure(StructureFor); $<code>$ = compilerState().currentLine - 1; }
    | error                                     { SKIP_REST_OF_LINE(); $<code>$ = compilerState().currentLine - 1; }
    ;

stat
    : loopname expr loopcount buildinstatlist endofloop   { finishLoop($<code>5); }
    ;

loopname
    : SP_LOOP                                   { beginLoop(); }
    ;

loopcount
    : %empty                                    { setLoopCount(OP($<record>0)); }
    ;

endofloop
    : SP_ENDLOOP                                { popStructure(StructureLoop); $<code>$ = compilerState().currentLine - 1; }
    | error                                     { SKIP_REST_OF_LINE(); $<code>$ = compilerState().currentLine - 1; }
    ;

stat
    : whilename whilecondition SP_LF blockbody buildinstatlist endofwhile   { finishConditionBlock(false, $<code>6); }
    ;

whilename
    : SP_WHILE                                  { beginConditionBlock(SP_WHILE, StructureWhile); }
    ;

whilecondition
    : expr                                      { $<record>$ = finishCondition(OP($<record>1)); }
    | ifconditionexpr                           { $<record>$ = finishCondition(OP($<record>1)); }
    | error                                     { abandonExpression(); SKIP_REST_OF_LINE(); $<record>$ = nullptr; }
    ;

blockbody
    : %empty                                    { setBlockCondition(static_cast<IrNode *>($<record>-1)); }
    ;

endofwhile
    : SP_ENDW                                   { popStructure(StructureWhile); $<code>$ = compilerState().currentLine - 1; }
    | error                                     { SKIP_REST_OF_LINE(); $<code>$ = compilerState().currentLine - 1; }
    ;

stat
    : ifname ifcondition theninif SP_LF buildinstatlist endofif   { finishConditionBlock(false, 0); }
    ;

stat
    : ifname ifcondition theninif SP_LF buildinstatlist SP_ELSE elseopen SP_LF buildinstatlist endofif
                                                { finishConditionBlock(true, 0); }
    ;

elseopen
    : %empty                                    { switchToElse(); }
    ;

ifname
    : SP_IF                                     { beginConditionBlock(SP_IF, StructureIf); }
    ;

ifcondition
    : expr                                      { $<record>$ = finishCondition(OP($<record>1)); }
    | ifconditionexpr                           { $<record>$ = finishCondition(OP($<record>1)); }
    | error                                     { abandonExpression(); SKIP_REST_OF_LINE(); $<record>$ = nullptr; }
    ;

theninif
    : SP_THEN                                   { setBlockCondition(static_cast<IrNode *>($<record>0)); }
    | error                                     { setBlockCondition(static_cast<IrNode *>($<record>0)); REPORT_AT_ERROR(MessageId::IfWithoutThen); SKIP_REST_OF_LINE(); }
    ;

endofif
    : SP_ENDIF                                  { popStructure(StructureIf); }
    | error                                     { SKIP_REST_OF_LINE(); }
    ;

stat
    : switchname caseexpr SP_LF caseemptylist caselabellist caselabelsdone defaultstat endofcase   { finishSwitch(); }
    ;

switchname
    : SP_SWITCH                                 { beginSwitch(SP_SWITCH); }
    | SP_SWITCH_INDEX                           { beginSwitch(SP_SWITCH_INDEX); }
    ;

caseexpr
    : expr                                      { setSwitchSelector(OP($<record>1), true); }
    | stringexpr                                { setSwitchSelector(OP($<record>1), false); }
    ;

caseemptylist
    : %empty
    | caseemptylist SP_LF
    ;

caselabellist
    : caselabel                                 { $<record>$ = $<record>1; }
    | caselabellist caselabel                   { $<record>$ = appendCaseLabel($<record>1, $<record>2); }
    ;

caselabel
    : SP_CASE caseconstvalue SP_Colon caseopen buildinstatlist
                                                { IrNode *body = listHead(); restoreNodeList(); $<record>$ = $<record>2 ? caseLabel(OP($<record>2), body) : nullptr; }
    ;

caseopen
    : %empty                                    { saveNodeList(); }
    ;

caseconstvalue
    : SP_Num                                    { bool skip; $<record>$ = caseValue($<symbol>1, false, &skip); if (skip) SKIP_REST_OF_LINE(); }
    | SP_Process                                { bool skip; $<record>$ = caseValue($<symbol>1, false, &skip); if (skip) SKIP_REST_OF_LINE(); }
    | SP_DataLabel                              { bool skip; $<record>$ = caseValue($<symbol>1, false, &skip); if (skip) SKIP_REST_OF_LINE(); }
    | SP_Minus SP_Num                           { bool skip; $<record>$ = caseValue($<symbol>2, true, &skip); if (skip) SKIP_REST_OF_LINE(); }
    | SP_Minus SP_Process                       { bool skip; $<record>$ = caseValue($<symbol>2, true, &skip); if (skip) SKIP_REST_OF_LINE(); }
    | SP_Minus SP_DataLabel                     { bool skip; $<record>$ = caseValue($<symbol>2, true, &skip); if (skip) SKIP_REST_OF_LINE(); }
    | SP_STRING_Text                            { bool skip; $<record>$ = caseValue($<symbol>1, false, &skip); if (skip) SKIP_REST_OF_LINE(); }
    | SP_STRING_Code                            { bool skip; $<record>$ = caseValue($<symbol>1, false, &skip); if (skip) SKIP_REST_OF_LINE(); }
    ;

caselabelsdone
    : %empty                                    { setCaseLabels($<record>0); }
    ;

defaultstat
    : %empty
    | SP_DEFAULT SP_Colon buildinstatlist
    ;

endofcase
    : SP_ENDSW                                  { popStructure(StructureSwitch); }
    | errstmt                                   { LINE_END_AGAIN(); }
    ;

stat
    : SP_LabelName SP_Colon                     { placeLabelStatement($<symbol>1); }
    ;

stat
    : SP_GOTO scanmode_goto SP_LabelName        { gotoStatement($<symbol>3); }
    ;

scanmode_goto
    : %empty                                    { setScannerMode(ScanUsing); }
    ;

stat
    : SP_CALL SP_Subroutine callstart actualparams   { finishCall($<symbol>2, OP($<record>4)); }
    ;

callstart
    : %empty                                    { beginCall(); }
    ;

stat
    : SP_RETURN                                 { if (!returnStatement()) SKIP_REST_OF_LINE(); }
    ;

stat
    : SP_NOP                                    { simpleStatement(SP_NOP); }
    ;

stat
    : waitkeyword waitparam                     { finishWait($<code>1, OP($<record>2)); }
    ;

waitkeyword
    : SP_WAIT                                   { $<code>$ = SP_WAIT; beginWait(); }
    | SP_WAIT_FOR                               { $<code>$ = SP_WAIT_FOR; beginWait(); }
    | SP_WAIT_FOR_NEXT                          { $<code>$ = SP_WAIT_FOR_NEXT; beginWait(); }
    ;

waitparam
    : %empty                                    { $<record>$ = nullptr; }
    | expr
    ;

stat
    : SP_SHUT_DOWN                              { shutDownStatement(nullptr, nullptr, nullptr); }
    | SP_SHUT_DOWN paramstart parameter SP_Comma parameter SP_Comma parameter
                                                { shutDownStatement(static_cast<IrNode *>($<record>3), static_cast<IrNode *>($<record>5), static_cast<IrNode *>($<record>7)); }
    ;

/* A statement whose keyword takes a step of its own (printkeyword, outkeyword and the like)
 * begins its parameters in that step instead. */
paramstart
    : %empty                                    { beginParameterStatement(); }
    ;

parameter
    : paramopen expr                            { $<record>$ = finishParameterValue(OP($<record>2)); }
    ;

paramopen
    : %empty                                    { beginParameter(); }
    ;

stat
    : SP_REFRESH_EPORT                          { simpleStatement(SP_REFRESH_EPORT); }
    | SP_RANDOMIZE                              { simpleStatement(SP_RANDOMIZE); }
    | SP_DELETE_PROG                            { simpleStatement(SP_DELETE_PROG); }
    | SP_RESTART_PROG                           { simpleStatement(SP_RESTART_PROG); }
    | SP_SLEEP_UNTIL_WAKE                       { simpleStatement(SP_SLEEP_UNTIL_WAKE); }
    | SP_SLEEP_UNTIL_RESET                      { simpleStatement(SP_SLEEP_UNTIL_RESET); }
    ;

stat
    : SP_TOKEN_C0                               { simpleStatement(SP_TOKEN_C0); }
    | SP_TOKEN_C1                               { simpleStatement(SP_TOKEN_C1); }
    | SP_TOKEN_FE                               { simpleStatement(SP_TOKEN_FE); }
    | SP_TOKEN_FF                               { simpleStatement(SP_TOKEN_FF); }
    ;

stat
    : SP_ENABLE_TSW                             { taskStatement(SP_ENABLE_TSW, nullptr, nullptr); }
    | SP_DISABLE_TSW                            { taskStatement(SP_DISABLE_TSW, nullptr, nullptr); }
    | SP_RELEASE_TASK                           { taskStatement(SP_RELEASE_TASK, nullptr, nullptr); }
    | SP_RUN_TASK paramstart processname        { taskStatement(SP_RUN_TASK, $<symbol>3, nullptr); }
    | SP_RUN_TASK paramstart processname SP_Comma parameter   { taskStatement(SP_RUN_TASK, $<symbol>3, static_cast<IrNode *>($<record>5)); }
    | SP_STOP_TASK paramstart processname       { taskStatement(SP_STOP_TASK, $<symbol>3, nullptr); }
    | SP_EXIT_TASK paramstart processname       { taskStatement(SP_EXIT_TASK, $<symbol>3, nullptr); }
    | SP_CONT_TASK paramstart processname       { taskStatement(SP_CONT_TASK, $<symbol>3, nullptr); }
    | SP_SET_TASK_PRIO paramstart processname   { taskStatement(SP_SET_TASK_PRIO, $<symbol>3, nullptr); }
    | SP_SET_TASK_PRIO paramstart processname SP_Comma parameter   { taskStatement(SP_SET_TASK_PRIO, $<symbol>3, static_cast<IrNode *>($<record>5)); }
    ;

processname
    : SP_Process                                { $<symbol>$ = $<symbol>1; }
    | error                                     { SKIP_REST_OF_LINE(); $<symbol>$ = nullptr; }
    ;

stat
    : SP_SET_INT paramstart SP_Process SP_Comma parameter   { interruptStatement(SP_SET_INT, $<symbol>3, static_cast<IrNode *>($<record>5), nullptr, nullptr); }
    | SP_ENABLE_INT paramstart parameter SP_Comma parameter   { interruptStatement(SP_ENABLE_INT, nullptr, static_cast<IrNode *>($<record>3), static_cast<IrNode *>($<record>5), nullptr); }
    | SP_DISABLE_INT paramstart parameter      { interruptStatement(SP_DISABLE_INT, nullptr, static_cast<IrNode *>($<record>3), nullptr, nullptr); }
    | SP_CONFIG_TIMER_INT paramstart parameter SP_Comma parameter SP_Comma parameter
                                                { interruptStatement(SP_CONFIG_TIMER_INT, nullptr, static_cast<IrNode *>($<record>3), static_cast<IrNode *>($<record>5), static_cast<IrNode *>($<record>7)); }
    ;

stat
    : SP_ON_ERRTASK_GOTO SP_LabelName           { if (!errorHandlerStatement(SP_ON_ERRTASK_GOTO, $<symbol>2, nullptr)) SKIP_REST_OF_LINE(); }
    | SP_ON_ERRTASK_CALL onerrorcall            { if (!errorHandlerStatement(SP_ON_ERRTASK_CALL, nullptr, $<symbol>2)) SKIP_REST_OF_LINE(); }
    | SP_ON_ERRTASK_INACT                       { if (!errorHandlerStatement(SP_ON_ERRTASK_INACT, nullptr, nullptr)) SKIP_REST_OF_LINE(); }
    | SP_ON_ERRSUB_GOTO SP_LabelName            { if (!errorHandlerStatement(SP_ON_ERRSUB_GOTO, $<symbol>2, nullptr)) SKIP_REST_OF_LINE(); }
    | SP_ON_ERRSUB_CALL onerrorcall             { if (!errorHandlerStatement(SP_ON_ERRSUB_CALL, nullptr, $<symbol>2)) SKIP_REST_OF_LINE(); }
    | SP_ON_ERRSUB_INACT                        { if (!errorHandlerStatement(SP_ON_ERRSUB_INACT, nullptr, nullptr)) SKIP_REST_OF_LINE(); }
    | SP_ON_ERROR_RESET                         { errorHandlerStatement(SP_ON_ERRTASK_RESET, nullptr, nullptr); }
    ;

onerrorcall
    : SP_Subroutine                             { $<symbol>$ = $<symbol>1; }
    | SP_Subroutine SP_LB SP_RB                 { $<symbol>$ = $<symbol>1; }
    ;

onerror
    : %empty                                    { $<record>$ = nullptr; }
    | SP_Comma SP_ON_ERROR_GOTO SP_LabelName    { $<record>$ = errorSuffix($<symbol>3, nullptr); }
    | SP_Comma SP_ON_ERROR_CALL onerrorcall     { $<record>$ = errorSuffix(nullptr, $<symbol>3); }
    ;

/* ---- Device, print, FIFO, flash and port statements ---- */

devicenumber
    : SP_DeviceId paramopen expr                { $<record>$ = deviceNumber(OP($<record>3)); }
    ;

/* One record holds the designators of every statement: no statement's designators may be
   reduced between another's and its action, and the actions copy the links out of it. */
designators
    : devicenumber SP_Comma                     { $<record>$ = deviceDesignators(static_cast<IrNode *>($<record>1), nullptr, nullptr); }
    | devicenumber SP_Comma devicenumber SP_Comma   { $<record>$ = deviceDesignators(static_cast<IrNode *>($<record>1), static_cast<IrNode *>($<record>3), nullptr); }
    | devicenumber SP_Comma devicenumber SP_Comma devicenumber SP_Comma
                                                { $<record>$ = deviceDesignators(static_cast<IrNode *>($<record>1), static_cast<IrNode *>($<record>3), static_cast<IrNode *>($<record>5)); }
    ;

maindefdevnum
    : SP_DeviceId onlynumconst                  { $<symbol>$ = $<symbol>2; }
    ;

itemlist
    : itemlistopen putitems                     { $<record>$ = finishItemList(); }
    ;

itemlistopen
    : %empty                                    { beginItemList(); }
    ;

putitems
    : putitem
    | putitems SP_Comma putitem
    ;

putitem
    : itemopen putexpr
    ;

itemopen
    : %empty                                    { beginItem(); }
    ;

putexpr
    : expr                                      { appendItem(OP($<record>1)); }
    | stringterm                                { appendItem(OP($<record>1)); }
    | stringlogexpr                             { appendItem(OP($<record>1)); }
    | SP_FIFOVar                                { appendFifoItem($<symbol>1); }
    ;

stat
    : SP_DEF_DEVICE paramstart maindefdevnum SP_Comma SP_STRING_Text deviceparams
                                                { installDeviceStatement($<symbol>3, $<symbol>5); defineDeviceStatement($<symbol>3, nullptr, static_cast<IrNode *>($<record>6)); }
    | SP_DEF_DEVICE paramstart maindefdevnum SP_Comma maindefdevnum SP_Comma SP_STRING_Text deviceparams
                                                { installDeviceStatement($<symbol>3, $<symbol>7); defineDeviceStatement($<symbol>3, $<symbol>5, static_cast<IrNode *>($<record>8)); }
    | SP_PUT paramstart designators itemlist    { deviceStatement(SP_PUT, static_cast<const DeviceDesignators *>($<record>3), static_cast<IrNode *>($<record>4)); }
    | SP_UNDEF_DEVICE paramstart designators itemlist   { deviceStatement(SP_UNDEF_DEVICE, static_cast<const DeviceDesignators *>($<record>3), static_cast<IrNode *>($<record>4)); }
    | SP_GET paramstart designators parameter SP_Comma inputvar   { getStatement(static_cast<const DeviceDesignators *>($<record>3), static_cast<IrNode *>($<record>4), static_cast<IrNode *>($<record>6)); }
    | SP_INPUT paramstart designators inputvar  { deviceStatement(SP_INPUT, static_cast<const DeviceDesignators *>($<record>3), static_cast<IrNode *>($<record>4)); }
    | SP_INPUT_LINE paramstart designators stringtargetparam   { deviceStatement(SP_INPUT_LINE, static_cast<const DeviceDesignators *>($<record>3), static_cast<IrNode *>($<record>4)); }
    | printkeyword designators printlist   { deviceStatement($<code>1, static_cast<const DeviceDesignators *>($<record>2), static_cast<IrNode *>($<record>3)); }
    | SP_IN paramstart parameter SP_Comma numtargetparam
                                                { portStatement(SP_IN, static_cast<IrNode *>($<record>3), static_cast<IrNode *>($<record>5), nullptr, nullptr); }
    | outkeyword parameter SP_Comma parameter SP_Comma parameter
                                                { portStatement($<code>1, static_cast<IrNode *>($<record>2), static_cast<IrNode *>($<record>4), static_cast<IrNode *>($<record>6), nullptr); }
    | pinkeyword parameter SP_Comma parameter SP_Comma parameter optionalmask
                                                { portStatement($<code>1, static_cast<IrNode *>($<record>2), static_cast<IrNode *>($<record>4), static_cast<IrNode *>($<record>6), static_cast<IrNode *>($<record>7)); }
    | portkeyword parameter SP_Comma parameter optionalmask
                                                { portStatement($<code>1, static_cast<IrNode *>($<record>2), static_cast<IrNode *>($<record>4), nullptr, static_cast<IrNode *>($<record>5)); }
    | llportkeyword immediate SP_Comma parameter
                                                { lowLevelPortStatement($<code>1, static_cast<IrNode *>($<record>2), static_cast<IrNode *>($<record>4), nullptr); }
    | SP_BYTE_FROM_IPORT_LL paramstart immediate SP_Comma numtargetparam
                                                { lowLevelPortStatement(SP_BYTE_FROM_IPORT_LL, static_cast<IrNode *>($<record>3), static_cast<IrNode *>($<record>5), nullptr); }
    | SP_BYTE_FROM_IPORT_LL paramstart immediate SP_Comma numtargetparam SP_Comma immediate
                                                { lowLevelPortStatement(SP_BYTE_FROM_IPORT_LL, static_cast<IrNode *>($<record>3), static_cast<IrNode *>($<record>5), static_cast<IrNode *>($<record>7)); }
    | SP_PULS_IPORT_LL paramstart immediate SP_Comma immediate SP_Comma parameter
                                                { lowLevelPortStatement(SP_PULS_IPORT_LL, static_cast<IrNode *>($<record>3), static_cast<IrNode *>($<record>7), static_cast<IrNode *>($<record>5)); }
    | SP_SHIFT_OUT paramstart immediate SP_Comma immediate SP_Comma immediate SP_Comma dataparam SP_Comma parameter
                                                { shiftStatement(SP_SHIFT_OUT, static_cast<IrNode *>($<record>3), static_cast<IrNode *>($<record>5), static_cast<IrNode *>($<record>7), static_cast<IrNode *>($<record>9), static_cast<IrNode *>($<record>11), nullptr); }
    | SP_SHIFT_IN paramstart immediate SP_Comma immediate SP_Comma immediate SP_Comma targetparam SP_Comma parameter
                                                { shiftStatement(SP_SHIFT_IN, static_cast<IrNode *>($<record>3), static_cast<IrNode *>($<record>5), static_cast<IrNode *>($<record>7), static_cast<IrNode *>($<record>9), static_cast<IrNode *>($<record>11), nullptr); }
    | SP_SHIFT_IN paramstart immediate SP_Comma immediate SP_Comma immediate SP_Comma targetparam SP_Comma parameter SP_Comma immediate
                                                { shiftStatement(SP_SHIFT_IN, static_cast<IrNode *>($<record>3), static_cast<IrNode *>($<record>5), static_cast<IrNode *>($<record>7), static_cast<IrNode *>($<record>9), static_cast<IrNode *>($<record>11), static_cast<IrNode *>($<record>13)); }
    ;

/* The constant's token is taken directly, not through the steps to allnumconst and onlynumconst:
 * onlynumconst's check alone decides, for a constant's name as for a number. */
immediate
    : SP_Num                                    { $<record>$ = immediateConstant(checkedConstant($<symbol>1, false)); }
    | SP_Process                                { $<record>$ = immediateConstant(checkedConstant($<symbol>1, false)); }
    | SP_DataLabel                              { $<record>$ = immediateConstant(checkedConstant($<symbol>1, false)); }
    | SP_Variable                               { $<record>$ = immediateConstant(checkedConstant($<symbol>1, false)); }
    ;

deviceparams
    : %empty                                    { $<record>$ = nullptr; }
    | SP_Comma itemlist                         { $<record>$ = $<record>2; }
    ;

/* The variable levels of lvaluevarnum take no step here. */
numtargetparam
    : paramopen arrayvariable                   { $<record>$ = targetParameter(OP($<record>2), false); }
    | paramopen SP_Variable                     { $<record>$ = targetParameter(plainVariable($<symbol>2), false); }
    | paramopen indexedvariable                 { $<record>$ = targetParameter(OP($<record>2), false); }
    ;

stringtargetparam
    : paramopen lvaluevarstring                 { $<record>$ = targetParameter(OP($<record>2), true); }
    ;

targetparam
    : numtargetparam
    | stringtargetparam
    ;

inputvar
    : numtargetparam
    | stringtargetparam
    | SP_FIFOVar                                { $<record>$ = newFifoDeviceNode($<symbol>1); }
    ;

dataparam
    : parameter
    | paramopen stringexpr                      { $<record>$ = stringParameter(OP($<record>2)); }
    ;

printkeyword
    : SP_PRINT                                  { $<code>$ = SP_PRINT; beginParameterStatement(); }
    | SP_PRINT_USING                            { $<code>$ = SP_PRINT_USING; beginParameterStatement(); }
    ;

printlist
    : printlistopen printitems                  { $<record>$ = finishPrintList(); }
    ;

printlistopen
    : %empty                                    { beginPrintList(); }
    ;

printitems
    : %empty
    | leadseparators
    | printexprlist
    | leadseparators printexprlist
    ;

leadseparators
    : leadseparator
    | leadseparators leadseparator
    ;

leadseparator
    : SP_Comma
    | SP_Semicolon
    ;

printexprlist
    : printitem
    | printtail
    | printtail printitem
    ;

/* The separator is taken in the tail's own step. */
printtail
    : printexprlist SP_Comma                    { printSeparator(SP_Comma); }
    | printexprlist SP_Semicolon                { printSeparator(SP_Semicolon); }
    ;

/* The item's value is taken here as in putexpr, without a step of its own. */
printitem
    : printopen expr                            { appendItem(OP($<record>2)); finishPrintItem(); }
    | printopen stringterm                      { appendItem(OP($<record>2)); finishPrintItem(); }
    | printopen stringlogexpr                   { appendItem(OP($<record>2)); finishPrintItem(); }
    | printopen SP_FIFOVar                      { appendFifoItem($<symbol>2); finishPrintItem(); }
    | printopen printfunction SP_LB parameter SP_RB   { appendNode(static_cast<IrNode *>($<record>4)); finishPrintItem(); }
    ;

printopen
    : %empty                                    { beginPrintItem(); }
    ;

printfunction
    : SP_Tab                                    { beginPrintFunction(SP_PRN_TAB_Var); }
    | SP_Spc                                    { beginPrintFunction(SP_PRN_SPC_Var); }
    ;

outkeyword
    : SP_OUT                                    { $<code>$ = SP_OUT; beginParameterStatement(); }
    | SP_VIRT_OUT                               { $<code>$ = SP_VIRT_OUT; beginParameterStatement(); }
    ;

pinkeyword
    : SP_DIR_PIN                                { $<code>$ = SP_DIR_PIN; beginParameterStatement(); }
    | SP_OTYPE_PIN                              { $<code>$ = SP_OTYPE_PIN; beginParameterStatement(); }
    | SP_PU_PD_PIN                              { $<code>$ = SP_PU_PD_PIN; beginParameterStatement(); }
    ;

portkeyword
    : SP_DIR_PINS                               { $<code>$ = SP_DIR_PINS; beginParameterStatement(); }
    | SP_DIR_PORT                               { $<code>$ = SP_DIR_PORT; beginParameterStatement(); }
    | SP_OTYPE_PORT                             { $<code>$ = SP_OTYPE_PORT; beginParameterStatement(); }
    | SP_PU_PD_PORT                             { $<code>$ = SP_PU_PD_PORT; beginParameterStatement(); }
    | SP_DIR_IN                                 { $<code>$ = SP_DIR_IN; beginParameterStatement(); }
    | SP_DIR_OUT                                { $<code>$ = SP_DIR_OUT; beginParameterStatement(); }
    ;

optionalmask
    : %empty                                    { $<record>$ = nullptr; }
    | SP_Comma parameter                        { $<record>$ = $<record>2; }
    ;

llportkeyword
    : SP_BYTE_TO_IPORT_LL                       { $<code>$ = SP_BYTE_TO_IPORT_LL; beginParameterStatement(); }
    | SP_SET_IPORT_LL                           { $<code>$ = SP_SET_IPORT_LL; beginParameterStatement(); }
    | SP_RES_IPORT_LL                           { $<code>$ = SP_RES_IPORT_LL; beginParameterStatement(); }
    | SP_INV_IPORT_LL                           { $<code>$ = SP_INV_IPORT_LL; beginParameterStatement(); }
    ;

stat
    : prformatname SP_Process SP_Comma formatopen stringexpr   { formatStatement($<code>1, $<symbol>2, OP($<record>5)); }
    | prformatname formatopen stringexpr   { formatStatement($<code>1, nullptr, OP($<record>3)); }
    ;

formatopen
    : %empty                                    { beginItem(); }
    ;

prformatname
    : SP_USING                                  { $<code>$ = SP_USING; beginParameterStatement(); }
    | SP_FRAME                                  { $<code>$ = SP_FRAME; beginParameterStatement(); }
    | SP_TABS                                   { $<code>$ = SP_TABS; beginParameterStatement(); }
    ;

stat
    : SP_FIFO scanmode_fifo SP_Name leftbrace onlynumconst rightbrace SP_OF SP_TypeId
                                                { declareFifo($<symbol>3, $<symbol>5, $<symbol>8); setScannerMode(ScanUsing); }
    ;

scanmode_fifo
    : %empty                                    { beginParameterStatement(); setScannerMode(ScanDeclaring); }
    ;

stat
    : SP_CLEAR_FIFO paramstart SP_FIFOVar       { fifoStatement(SP_CLEAR_FIFO, $<symbol>3, nullptr, nullptr, nullptr); }
    | SP_START_FIFO paramstart SP_FIFOVar SP_Comma parameter SP_Comma parameter
                                                { fifoStatement(SP_START_FIFO, $<symbol>3, static_cast<IrNode *>($<record>7), static_cast<IrNode *>($<record>5), nullptr); }
    | SP_INTEGRAL_FIFO paramstart SP_FIFOVar SP_Comma parameter SP_Comma numtargetparam
                                                { fifoStatement(SP_INTEGRAL_FIFO, $<symbol>3, static_cast<IrNode *>($<record>7), static_cast<IrNode *>($<record>5), nullptr); }
    | SP_PUTU_FIFO paramstart SP_FIFOVar SP_Comma parameter
                                                { fifoStatement(SP_PUTU_FIFO, $<symbol>3, static_cast<IrNode *>($<record>5), nullptr, nullptr); }
    | SP_PUT_FIFO paramstart SP_FIFOVar SP_Comma parameter onerror
                                                { fifoStatement(SP_PUT_FIFO, $<symbol>3, static_cast<IrNode *>($<record>5), nullptr, $<record>6); }
    | SP_GET_FIFO paramstart SP_FIFOVar SP_Comma numtargetparam onerror
                                                { fifoStatement(SP_GET_FIFO, $<symbol>3, static_cast<IrNode *>($<record>5), nullptr, $<record>6); }
    | SP_UNGET_FIFO paramstart SP_FIFOVar SP_Comma parameter onerror
                                                { fifoStatement(SP_UNGET_FIFO, $<symbol>3, static_cast<IrNode *>($<record>5), nullptr, $<record>6); }
    ;

stat
    : bitkeyword numtargetparam SP_Comma parameter
                                                { bitStatement($<code>1, static_cast<IrNode *>($<record>2), static_cast<IrNode *>($<record>4)); }
    ;

bitkeyword
    : SP_SET_BIT                                { $<code>$ = SP_SET_BIT; beginParameterStatement(); }
    | SP_RES_BIT                                { $<code>$ = SP_RES_BIT; beginParameterStatement(); }
    | SP_INV_BIT                                { $<code>$ = SP_INV_BIT; beginParameterStatement(); }
    ;

stat
    : SP_PEEK_FLASH paramstart parameter SP_Comma targetparam SP_Comma parameter onerror
                                                { flashStatement(SP_PEEK_FLASH, static_cast<IrNode *>($<record>3), static_cast<IrNode *>($<record>5), static_cast<IrNode *>($<record>7), nullptr, $<record>8); }
    | SP_POKE_FLASH paramstart parameter SP_Comma dataparam SP_Comma parameter onerror
                                                { flashStatement(SP_POKE_FLASH, static_cast<IrNode *>($<record>3), static_cast<IrNode *>($<record>5), static_cast<IrNode *>($<record>7), nullptr, $<record>8); }
    | SP_POKEM_FLASH paramstart parameter SP_Comma dataparam onerror
                                                { flashStatement(SP_POKEM_FLASH, static_cast<IrNode *>($<record>3), static_cast<IrNode *>($<record>5), nullptr, nullptr, $<record>6); }
    | SP_ERASE_FLASH paramstart parameter SP_Comma parameter onerror
                                                { flashStatement(SP_ERASE_FLASH, static_cast<IrNode *>($<record>3), nullptr, static_cast<IrNode *>($<record>5), nullptr, $<record>6); }
    | SP_ERASE_FLASH_SECTOR paramstart parameter SP_Comma parameter onerror
                                                { flashStatement(SP_ERASE_FLASH_SECTOR, static_cast<IrNode *>($<record>3), nullptr, static_cast<IrNode *>($<record>5), nullptr, $<record>6); }
    | SP_CHECK_FLASH paramstart parameter SP_Comma SP_LabelName onerror
                                                { flashStatement(SP_CHECK_FLASH, static_cast<IrNode *>($<record>3), nullptr, nullptr, errorSuffix($<symbol>5, nullptr), $<record>6); }
    | SP_VERIFY_FLASH paramstart parameter SP_Comma dataparam SP_Comma targetparam
                                                { flashStatement(SP_VERIFY_FLASH, static_cast<IrNode *>($<record>3), static_cast<IrNode *>($<record>5), nullptr, $<record>7, nullptr); }
    | SP_VERIFY_RAM paramstart stringtargetparam SP_Comma parameter SP_Comma targetparam
                                                { flashStatement(SP_VERIFY_RAM, nullptr, static_cast<IrNode *>($<record>3), static_cast<IrNode *>($<record>5), $<record>7, nullptr); }
    | SP_SET_SERIAL_NO paramstart parameter SP_Comma dataparam onerror
                                                { flashStatement(SP_SET_SERIAL_NO, static_cast<IrNode *>($<record>3), static_cast<IrNode *>($<record>5), nullptr, nullptr, $<record>6); }
    ;

stat
    : SP_SOMEINSTR driverstart                  { finishDriverInstruction(SP_SOMEINSTR); }
    | SP_SOMEINSTR driverstart putitems         { finishDriverInstruction(SP_SOMEINSTR); }
    ;

driverstart
    : %empty                                    { beginDriverInstruction(); }
    ;

%%

/* The end of the source (0) stays the end; a code that is no token is an undefined one. */
static int orvlex()
{
    const int code = nextToken();
    orvlval = frontendState().scanner.tokenValue;
    // The parser's tokens are its end, error and undefined tokens and one per code of the range.
    static_assert(YYNTOKENS == 3 + kLastTokenCode - kFirstTokenCode + 1 && TOK_SP_ERASE_FLASH_SECTOR - TOK_SP_AND == kLastTokenCode - kFirstTokenCode,
                  "the parser's token numbers run with the scanner's codes");
    const unsigned index = unsigned(code - kFirstTokenCode);
    if (index <= unsigned(kLastTokenCode - kFirstTokenCode))
        return int(index) + TOK_SP_AND;
    return code <= 0 ? TOK_YYEOF : TOK_ORVUNDEF;
}

static void orverror(const char*)
{
    reportSyntaxError();
}

int parseProgram()
{
    orvchar = TOK_ORVEMPTY;
    return orvparse();
}
